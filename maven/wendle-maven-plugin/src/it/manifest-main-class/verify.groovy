// wendle.toml names no main class and the plugin has none: the jar manifest's Main-Class is taken.
String log = new File(basedir, 'build.log').text
assert new File(basedir, 'target/manifest-main-class-1.0.exe').isFile()
assert log =~ /application\.main_class\s+"com\.example\.Main"/ : 'main class not in the payload'
return true

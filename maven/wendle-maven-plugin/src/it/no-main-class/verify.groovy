// No main class anywhere: the failure names the three places one can come from.
String log = new File(basedir, 'build.log').text
assert log.contains('[application] main_class')
assert log.contains('<mainClass>') && log.contains('-Dwendle.mainClass')
assert log.contains('Main-Class')
assert !new File(basedir, 'target/no-main-class-1.0.exe').exists()
return true

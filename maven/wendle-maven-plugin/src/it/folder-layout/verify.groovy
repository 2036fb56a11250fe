// target/NAME/ holds the executable and lib/ with the jars and the runtime; the
// executable embeds nothing and scans lib.
File dir = new File(basedir, 'target/folder-layout-1.0')
assert new File(dir, 'folder-layout-1.0.exe').isFile()
def lib = new File(dir, 'lib').list() as List
assert lib.sort() == ['folder-layout-1.0.jar', 'wendle-runtime.jar']
assert !new File(basedir, 'target/folder-layout-1.0.exe').exists()
String log = new File(basedir, 'build.log').text
assert log =~ /class_path\s+"S1lib"/ : 'no class path entry scanning lib'
assert !log.contains('files.embed') : 'a file was embedded'
return true

// Nothing changed: the second build leaves the executable as it is (same bytes, same time).
// The two builds log into one file.
String log = new File(basedir, 'build.log').text
assert log.count('BUILD SUCCESS') == 2
assert log.count('wendle: wrote') == 1 : 'the second build wrote the executable again'
assert log.count('is up to date') == 1
assert new File(basedir, 'target/second-build-untouched-1.0.exe').isFile()
assert !new File(basedir, 'target/wendle').listFiles().any { it.name.startsWith('next-') }
return true

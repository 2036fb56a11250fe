// Nothing changed: the second build leaves the executable as it is (same bytes, same time).
String log = new File(basedir, 'build.log').text
assert log.contains('is up to date') : 'the second build wrote the executable again'
assert new File(basedir, 'target/second-build-untouched-1.0.exe').isFile()
assert !new File(basedir, 'target/wendle').listFiles().any { it.name.startsWith('next-') }
return true

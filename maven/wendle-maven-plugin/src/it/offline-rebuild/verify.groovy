// Once its artifacts are in the local repository, the build works offline.
String log = new File(basedir, 'build.log').text
assert log.contains('wendle: wrote') && log.contains('offline-rebuild-1.0.exe')
assert new File(basedir, 'target/offline-rebuild-1.0.exe').isFile()
return true

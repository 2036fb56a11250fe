// The first build installs the attached executable (type exe); the second, offline and
// from a clean target, makes the same bytes again.
File built = new File(basedir, 'target/offline-rebuild-1.0.exe')
File installed = new File(localRepositoryPath, 'com/wendle/it/offline-rebuild/1.0/offline-rebuild-1.0.exe')
assert built.isFile() : 'the offline build wrote no executable'
assert installed.isFile() : 'install did not carry the executable'
assert built.bytes == installed.bytes : 'a rebuild from the same inputs gave other bytes'
return true

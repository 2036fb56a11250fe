// A warning is logged as [WARNING] with wendle.toml:LINE:COL and the executable is written;
// with warningsAsErrors the same finding is an [ERROR] and fails the build, and nothing is written.
String log = new File(basedir, 'build.log').text
assert log.readLines().any { it =~ /^\[WARNING\] .*wendle\.toml:6:\d+: / } : "no [WARNING] at wendle.toml:6:COL:\n${log}"
assert log.readLines().any { it =~ /^\[ERROR\] .*wendle\.toml:6:\d+: / } : "no [ERROR] at wendle.toml:6:COL:\n${log}"
assert log.count('BUILD SUCCESS') == 1 && log.count('BUILD FAILURE') == 1
assert !new File(basedir, 'target/warnings-1.0.exe').exists()
return true

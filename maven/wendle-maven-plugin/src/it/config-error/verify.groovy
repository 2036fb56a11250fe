// A syntax error in wendle.toml fails the build; the log has it as an error at
// wendle.toml:LINE:COL (for IDEs) and the failure message repeats it.
String log = new File(basedir, 'build.log').text
def located = log.readLines().findAll { it =~ /^\[ERROR\] .*src[\/\\]main[\/\\]wendle[\/\\]wendle\.toml:3:\d+: / }
assert located.size() >= 2 : "no [ERROR] line with wendle.toml:3:COL (logged and in the failure):\n${log}"
assert !new File(basedir, 'target/config-error-1.0.exe').exists()
return true

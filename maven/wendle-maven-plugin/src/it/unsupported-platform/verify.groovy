// The error names the platform, the two supported ones and the parameter for a wendlegen of one's own.
String log = new File(basedir, 'build.log').text
['macos-aarch64', 'linux-x86_64', 'windows-x86_64', '<wendlegen>', '-Dwendle.wendlegen'].each {
    assert log.contains(it) : "the error does not mention ${it}"
}
return true

// The project's jar and its compile-scope dependencies, transitive, are embedded under
// their Maven file names, with the runtime; test and provided scope stay out.
assert new File(basedir, 'target/jar-with-dependencies-1.0.exe').isFile()
String log = new File(basedir, 'build.log').text
def names = (log =~ /files\.embed \(names\)\s+"([^"]*)"/)
assert names.find() : "inspect printed no embedded names:\n${log}"
assert names.group(1).split(';') as List == ['jar-with-dependencies-1.0.jar', 'junit-jupiter-api-5.14.1.jar',
        'opentest4j-1.3.0.jar', 'junit-platform-commons-1.14.1.jar', 'apiguardian-api-1.1.2.jar', 'wendle-runtime.jar']
return true

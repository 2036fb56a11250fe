package com.wendle.runtime;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The launcher's argument protocol as the Java side reads it (run by the Maven build). */
class LaunchArgumentsTest {
    // args: the elements joined with '|'; expected program arguments joined with '|'.
    @ParameterizedTest(name = "{0} service={1}")
    @CsvSource(delimiter = ';', value = {
        "false|com.example.Main|||false|a|b; false; ; a|b",
        "false|com.example.Main|||false|Svc|a; true; Svc; a",
        // A service launch without its name gets an empty one, no user argument eaten.
        "false|com.example.Main|||false; true; ''; ''",
        "false|com.example.Main|||false; false; ; ''",
        // Main class written as a path still names the class.
        "true|com/example/Main|out.log|err.log|true|x; false; ; x",
    })
    void readsTheFixedElementsThenTheProgramArguments(String joined, boolean service, String serviceName,
                                                      String program) {
        String[] args = joined.split("\\|", -1);
        LaunchArguments a = LaunchArguments.parse(args, service);
        assertEquals("com.example.Main", a.mainClass);
        assertEquals(service ? serviceName : null, a.serviceName);
        assertArrayEquals(program.isEmpty() ? new String[0] : program.split("\\|"), a.programArguments);
        assertEquals(args[0].equals("true"), a.windowed);
        assertEquals(args[2], a.stdoutFile);
        assertEquals(args[4].equals("true"), a.append);
    }

    @ParameterizedTest
    @CsvSource(delimiter = ';', value = {"false|com.example.Main||", "false|  |||false", "''"})
    void refusesWhatCannotStart(String joined) {
        String[] args = joined.isEmpty() ? new String[0] : joined.split("\\|", -1);
        assertThrows(IllegalArgumentException.class, () -> LaunchArguments.parse(args, false));
    }
}

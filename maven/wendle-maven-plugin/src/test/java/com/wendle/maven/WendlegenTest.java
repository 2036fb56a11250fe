package com.wendle.maven;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class WendlegenTest {
    // Findings become Maven errors and warnings by their shape, whatever the wording;
    // a Windows path's drive colon is no place.
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "/p/src/main/wendle/wendle.toml:12:8: error: service.name: expected a string | error",
        "C:\\p\\src\\main\\wendle\\wendle.toml:3:1: warning: no service name | warning",
        "C:\\p\\wendle.toml:3:1: Warning something | warning",
        "wendle.toml:7:15: unterminated string | error",
        "/p/wendle.toml: error: application.main_class: nothing to run | error",
        "/p/wendle.toml: warning: service.name: no service name | warning",
        "wrote /p/target/app.exe | ''",
        "wendlegen: using stub C:\\m2\\wendle-0.1.0.exe | ''",
        "   101  service.name   \"Svc\" | ''",
    })
    void findingsAreToldByTheirShape(String line, String severity) {
        assertEquals(severity, Wendlegen.severityOf(line));
    }

    @ParameterizedTest
    @CsvSource({
        "Linux, amd64, linux-x86_64",
        "Windows 11, amd64, windows-x86_64",
        "Windows Server 2019, x86_64, windows-x86_64",
        "Mac OS X, aarch64, macos-aarch64",
        "Linux, aarch64, linux-aarch64",
        "FreeBSD, amd64, freebsd-x86_64",
    })
    void platformNames(String osName, String osArch, String expected) {
        assertEquals(expected, Wendlegen.platformOf(osName, osArch));
    }
}

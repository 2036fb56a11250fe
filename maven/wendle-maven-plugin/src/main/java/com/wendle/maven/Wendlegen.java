package com.wendle.maven;

import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.logging.Log;

/** Runs wendlegen and hands each line it prints to the Maven log at the level it means. */
final class Wendlegen {
    /** The platforms whose wendlegen the plugin carries (the classifiers of com.wendle:wendlegen). */
    static final String LINUX = "linux-x86_64";
    static final String WINDOWS = "windows-x86_64";

    // A finding: "FILE:LINE:COL: error: ..." or, without a place, "FILE: warning: ...".
    private static final Pattern LOCATED = Pattern.compile("^(.+?):(\\d+):(\\d+):\\s*(.*)$");
    private static final Pattern SEVERITY = Pattern.compile("^\\s*(error|warning)\\b", Pattern.CASE_INSENSITIVE);
    private static final Pattern UNLOCATED = Pattern.compile("^.*?: (error|warning): .*$", Pattern.CASE_INSENSITIVE);

    private Wendlegen() {
    }

    /** The platform name of this machine as the classifiers spell it, e.g. linux-x86_64, macos-aarch64. */
    static String platformOf(String osName, String osArch) {
        String os = osName.toLowerCase(Locale.ROOT);
        String name = os.startsWith("windows") ? "windows" : os.startsWith("mac") ? "macos"
                : os.replaceAll("[^a-z0-9]+", "");
        String arch = osArch.toLowerCase(Locale.ROOT);
        if (arch.equals("amd64") || arch.equals("x86-64")) {
            arch = "x86_64";
        } else if (arch.equals("arm64")) {
            arch = "aarch64";
        }
        return name + "-" + arch;
    }

    /** What a line that wendlegen printed is: "error", "warning" or "" (plain output). */
    static String severityOf(String line) {
        Matcher m = LOCATED.matcher(line);
        if (m.matches()) {
            Matcher s = SEVERITY.matcher(m.group(4));
            return s.find() && s.group(1).equalsIgnoreCase("warning") ? "warning" : "error";
        }
        Matcher u = UNLOCATED.matcher(line);
        return u.matches() ? u.group(1).toLowerCase(Locale.ROOT) : "";
    }

    /** The result of one run: exit code and the error lines. */
    static final class Result {
        int exitCode;
        final List<String> errors = new ArrayList<>();
        final List<String> output = new ArrayList<>();
    }

    /**
     * Runs the command; findings go to the log as errors and warnings (with their
     * file:line:col first, so that IDEs link them), plain output at info or debug.
     */
    static Result run(List<String> command, File workingDirectory, Log log, boolean outputAsInfo)
            throws MojoExecutionException {
        log.debug("wendle: running " + String.join(" ", command));
        ProcessBuilder pb = new ProcessBuilder(command).directory(workingDirectory).redirectErrorStream(true);
        Result result = new Result();
        try {
            Process p = pb.start();
            p.getOutputStream().close();
            try (BufferedReader in = new BufferedReader(new InputStreamReader(p.getInputStream(), StandardCharsets.UTF_8))) {
                for (String line; (line = in.readLine()) != null;) {
                    String severity = severityOf(line);
                    if (severity.equals("error")) {
                        log.error(line);
                        result.errors.add(line);
                    } else if (severity.equals("warning")) {
                        log.warn(line);
                    } else if (outputAsInfo) {
                        log.info(line);
                        result.output.add(line);
                    } else {
                        log.debug(line);
                        result.output.add(line);
                    }
                }
            }
            result.exitCode = p.waitFor();
        } catch (IOException e) {
            throw new MojoExecutionException("wendle: cannot run " + command.get(0) + ": " + e.getMessage(), e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new MojoExecutionException("wendle: interrupted while running " + command.get(0), e);
        }
        return result;
    }
}

package com.wendle.maven;

import java.io.File;

import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.plugins.annotations.Mojo;
import org.apache.maven.plugins.annotations.Parameter;

/** Prints what {@code wendlegen inspect} prints for the project's executable: settings, messages, embedded files. */
@Mojo(name = "inspect", threadSafe = true)
public class InspectMojo extends AbstractWendleMojo {
    /** The executable to inspect. Default: the one the goal generate writes in the chosen layout. */
    @Parameter(property = "wendle.executable")
    private File executable;

    @Override
    protected void run() throws MojoExecutionException, MojoFailureException {
        File exe = executable != null ? executable : executable();
        if (!exe.isFile()) {
            throw new MojoFailureException("wendle: no executable at " + exe + "; build it with mvn package or name one with -Dwendle.executable");
        }
        Wendlegen.Result result = Wendlegen.run(command(wendlegenCommand(), "inspect", exe.getAbsolutePath()),
                project.getBasedir(), getLog(), true);
        if (result.exitCode != 0) {
            throw new MojoFailureException("wendle: wendlegen inspect failed for " + exe + ": " + String.join("\n", result.errors));
        }
    }
}

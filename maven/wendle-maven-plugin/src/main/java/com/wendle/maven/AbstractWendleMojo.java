package com.wendle.maven;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Arrays;
import java.util.List;

import org.apache.maven.plugin.AbstractMojo;
import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.plugin.descriptor.PluginDescriptor;
import org.apache.maven.plugins.annotations.Component;
import org.apache.maven.plugins.annotations.Parameter;
import org.apache.maven.project.MavenProject;
import org.eclipse.aether.RepositorySystem;
import org.eclipse.aether.RepositorySystemSession;
import org.eclipse.aether.artifact.DefaultArtifact;
import org.eclipse.aether.resolution.ArtifactRequest;
import org.eclipse.aether.resolution.ArtifactResolutionException;

/** What both goals share: where the executable is, and the wendlegen that reads and writes it. */
abstract class AbstractWendleMojo extends AbstractMojo {
    /** Skips the goal. */
    @Parameter(property = "wendle.skip", defaultValue = "false")
    protected boolean skip;

    /**
     * The executable to write (layout {@code embedded}). In the {@code folder} layout its name
     * names the folder: {@code target/NAME/NAME.exe} with {@code target/NAME/lib/}.
     */
    @Parameter(property = "wendle.outputFile", defaultValue = "${project.build.directory}/${project.build.finalName}.exe")
    protected File outputFile;

    /**
     * {@code embedded}: one executable that carries the jars and extracts them at every start.
     * {@code folder}: a folder with the executable and a {@code lib/} of jars on the class path,
     * nothing extracted at start (for large applications).
     */
    @Parameter(property = "wendle.layout", defaultValue = "embedded")
    protected String layout;

    /**
     * A wendlegen built for this machine, used instead of the plugin's own. Needed on
     * platforms other than linux-x86_64 and windows-x86_64 (build it there from the wendle sources).
     */
    @Parameter(property = "wendle.wendlegen")
    protected File wendlegen;

    /**
     * The platform whose wendlegen to take from the plugin's artifacts ({@code linux-x86_64} or
     * {@code windows-x86_64}). Default: the build machine's (os.name, os.arch).
     */
    @Parameter(property = "wendle.platform")
    protected String platform;

    @Parameter(defaultValue = "${project}", readonly = true, required = true)
    protected MavenProject project;

    @Parameter(defaultValue = "${plugin}", readonly = true, required = true)
    protected PluginDescriptor plugin;

    @Parameter(defaultValue = "${repositorySystemSession}", readonly = true, required = true)
    protected RepositorySystemSession repositorySession;

    @Component
    protected RepositorySystem repositorySystem;

    @Override
    public final void execute() throws MojoExecutionException, MojoFailureException {
        if (skip) {
            getLog().info("wendle: skipped (wendle.skip)");
            return;
        }
        run();
    }

    /** The goal's work, unless skipped. */
    protected abstract void run() throws MojoExecutionException, MojoFailureException;

    /** The executable of the chosen layout. */
    protected File executable() throws MojoFailureException {
        if ("embedded".equals(layout)) {
            return outputFile;
        }
        if ("folder".equals(layout)) {
            return new File(folder(), outputFile.getName());
        }
        throw new MojoFailureException("wendle: layout \"" + layout + "\" is not one of embedded, folder (<layout>, -Dwendle.layout)");
    }

    /** The folder of the folder layout: target/NAME for target/NAME.exe. */
    protected File folder() {
        String name = outputFile.getName();
        if (name.toLowerCase(java.util.Locale.ROOT).endsWith(".exe")) {
            name = name.substring(0, name.length() - 4);
        }
        return new File(outputFile.getParentFile(), name);
    }

    /** One of wendle's own artifacts, of the plugin's version, from the repositories (or the local one offline). */
    protected File wendleArtifact(String artifactId, String classifier, String extension) throws MojoExecutionException {
        DefaultArtifact wanted = new DefaultArtifact(plugin.getGroupId(), artifactId, classifier, extension, plugin.getVersion());
        ArtifactRequest request = new ArtifactRequest(wanted, project.getRemotePluginRepositories(), null);
        try {
            return repositorySystem.resolveArtifact(repositorySession, request).getArtifact().getFile();
        } catch (ArtifactResolutionException e) {
            throw new MojoExecutionException("wendle: cannot resolve " + wanted + ": " + e.getMessage(), e);
        }
    }

    /** The wendlegen to run: the one named by the user, else the plugin's own for this platform. */
    protected String wendlegenCommand() throws MojoExecutionException, MojoFailureException {
        if (wendlegen != null) {
            if (!wendlegen.isFile()) {
                throw new MojoFailureException("wendle: the wendlegen named by <wendlegen> (-Dwendle.wendlegen) does not exist: " + wendlegen);
            }
            return wendlegen.getAbsolutePath();
        }
        String target = platform != null && !platform.isEmpty() ? platform
                : Wendlegen.platformOf(System.getProperty("os.name"), System.getProperty("os.arch"));
        boolean windows = target.equals(Wendlegen.WINDOWS);
        if (!windows && !target.equals(Wendlegen.LINUX)) {
            throw new MojoFailureException("wendle: the plugin carries no wendlegen for this platform, " + target
                    + "; it carries one for " + Wendlegen.LINUX + " and " + Wendlegen.WINDOWS
                    + ". Build wendlegen on this machine (see the wendle sources) and name it with the parameter"
                    + " <wendlegen> (-Dwendle.wendlegen=PATH).");
        }
        File resolved = wendleArtifact("wendlegen", target, windows ? "exe" : "bin");
        // A copy in the build folder that may run: files in the local repository carry no execute bit.
        Path copy = new File(project.getBuild().getDirectory(), "wendle/bin/" + (windows ? "wendlegen.exe" : "wendlegen")).toPath();
        try {
            copyIfDifferent(resolved.toPath(), copy);
            if (!windows && !copy.toFile().canExecute() && !copy.toFile().setExecutable(true)) {
                throw new MojoExecutionException("wendle: cannot make " + copy + " executable");
            }
        } catch (IOException e) {
            throw new MojoExecutionException("wendle: cannot copy wendlegen to " + copy + ": " + e.getMessage(), e);
        }
        return copy.toAbsolutePath().toString();
    }

    /** Copies source to target unless target holds the same bytes already (its time stays). */
    static boolean copyIfDifferent(Path source, Path target) throws IOException {
        if (Files.isRegularFile(target) && Files.size(target) == Files.size(source) && sameBytes(source, target)) {
            return false;
        }
        Files.createDirectories(target.toAbsolutePath().getParent());
        Path fresh = target.resolveSibling(target.getFileName() + ".new");
        Files.copy(source, fresh, StandardCopyOption.REPLACE_EXISTING);
        Files.move(fresh, target, StandardCopyOption.REPLACE_EXISTING);
        return true;
    }

    static boolean sameBytes(Path a, Path b) throws IOException {
        return Arrays.equals(Files.readAllBytes(a), Files.readAllBytes(b));
    }

    static List<String> command(String... parts) {
        return new java.util.ArrayList<>(Arrays.asList(parts));
    }
}

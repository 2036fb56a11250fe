package com.wendle.maven;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.jar.JarFile;
import java.util.jar.Manifest;
import java.util.stream.Stream;

import org.apache.maven.artifact.Artifact;
import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.plugins.annotations.Component;
import org.apache.maven.plugins.annotations.LifecyclePhase;
import org.apache.maven.plugins.annotations.Mojo;
import org.apache.maven.plugins.annotations.Parameter;
import org.apache.maven.plugins.annotations.ResolutionScope;
import org.apache.maven.project.MavenProjectHelper;

/**
 * Builds the Windows service executable with wendlegen: the configuration {@code wendle.toml},
 * the project's jar and its runtime dependencies (unless the configuration embeds files itself),
 * the launcher stub and wendle-runtime.jar of the plugin's version. The same inputs give the
 * same bytes, and an executable that would not change is not written again.
 */
@Mojo(name = "generate", defaultPhase = LifecyclePhase.PACKAGE, requiresDependencyResolution = ResolutionScope.RUNTIME,
        threadSafe = true)
public class GenerateMojo extends AbstractWendleMojo {
    static final String RUNTIME_JAR = "wendle-runtime.jar";

    /** The wendlegen configuration (docs/configuration.md of wendle): a service name is enough. */
    @Parameter(property = "wendle.configuration", defaultValue = "${project.basedir}/src/main/wendle/wendle.toml")
    private File configuration;

    /**
     * The application's main class, used when the configuration names none ([application] main_class).
     * Without either, the Main-Class of the project jar's manifest.
     */
    @Parameter(property = "wendle.mainClass")
    private String mainClass;

    /** Fails the build on wendlegen's warnings too (no executable is written then). */
    @Parameter(property = "wendle.warningsAsErrors", defaultValue = "false")
    private boolean warningsAsErrors;

    /** Attaches the executable (layout embedded) to the project as type exe, so that install and deploy carry it. */
    @Parameter(property = "wendle.attach", defaultValue = "true")
    private boolean attach;

    @Component
    private MavenProjectHelper projectHelper;

    @Override
    protected void run() throws MojoExecutionException, MojoFailureException {
        if (!configuration.isFile()) {
            throw new MojoFailureException("wendle: no configuration at " + configuration
                    + "; write one (a [service] name is enough) or name it with <configuration> (-Dwendle.configuration)");
        }
        File exe = executable();
        boolean folderLayout = "folder".equals(layout);
        File work = new File(project.getBuild().getDirectory(), "wendle");
        Map<String, File> jars = applicationJars();
        String tool = wendlegenCommand();
        File stub = wendleArtifact("wendle", null, "exe");
        File runtime = wendleArtifact("wendle-runtime", null, "jar");
        String main = mainClass;
        String manifestMain = manifestMainClass();
        if (main == null || main.isEmpty()) {
            main = manifestMain;
        }

        List<String> command = command(tool, "build", configuration.getAbsolutePath(), "--stub", stub.getAbsolutePath());
        try {
            if (folderLayout) {
                Path lib = new File(folder(), "lib").toPath();
                jars.put(RUNTIME_JAR, runtime);
                syncFolder(lib, jars);
                command.add("--lib-folder");
                command.add("lib");
            } else {
                // The jars under the names they are embedded with.
                Path staged = new File(work, "jars").toPath();
                syncFolder(staged, jars);
                command.add("--runtime");
                command.add(runtime.getAbsolutePath());
                for (String name : jars.keySet()) {
                    command.add("--jar");
                    command.add(staged.resolve(name).toAbsolutePath().toString());
                }
            }
        } catch (IOException e) {
            throw new MojoExecutionException("wendle: cannot lay out the jars: " + e.getMessage(), e);
        }
        if (main != null && !main.isEmpty()) {
            command.add("--main-class");
            command.add(main);
        }
        if (warningsAsErrors) {
            command.add("--warnings-as-errors");
        }
        // Written beside the build folder's copy, then kept only when it differs.
        File fresh = new File(work, "next-" + exe.getName());
        command.add("-o");
        command.add(fresh.getAbsolutePath());
        work.mkdirs();
        fresh.delete();
        Wendlegen.Result result = Wendlegen.run(command, project.getBasedir(), getLog(), false);
        if (result.exitCode != 0) {
            StringBuilder message = new StringBuilder("wendle: wendlegen found errors in " + configuration + ":");
            for (String e : result.errors) {
                message.append('\n').append(e);
            }
            if (result.errors.isEmpty()) {
                for (String line : result.output) {
                    message.append('\n').append(line);
                }
            }
            if ((mainClass == null || mainClass.isEmpty()) && manifestMain == null
                    && String.join("\n", result.errors).contains("main_class")) {
                message.append("\nwendle: no main class: name it in wendle.toml ([application] main_class),"
                        + " in the plugin's <mainClass> (-Dwendle.mainClass), or as Main-Class in the jar's manifest");
            }
            throw new MojoFailureException(message.toString());
        }
        try {
            if (exe.isFile() && sameBytes(fresh.toPath(), exe.toPath())) {
                Files.delete(fresh.toPath());
                getLog().info("wendle: " + exe + " is up to date");
            } else {
                Files.createDirectories(exe.getAbsoluteFile().getParentFile().toPath());
                Files.move(fresh.toPath(), exe.toPath(), StandardCopyOption.REPLACE_EXISTING);
                getLog().info("wendle: wrote " + exe);
            }
        } catch (IOException e) {
            throw new MojoExecutionException("wendle: cannot write " + exe + ": " + e.getMessage(), e);
        }
        if (attach && !folderLayout) {
            projectHelper.attachArtifact(project, "exe", null, exe);
        }
    }

    /**
     * The project's jar and its runtime dependencies, transitive, by the name each gets:
     * artifactId-version[-classifier].jar; a name taken twice gets the groupId in front.
     */
    private Map<String, File> applicationJars() throws MojoFailureException {
        List<Artifact> artifacts = new ArrayList<>();
        Artifact own = project.getArtifact();
        if (own.getFile() != null && own.getFile().isFile() && own.getFile().getName().endsWith(".jar")) {
            artifacts.add(own);
        } else if ("jar".equals(project.getPackaging())) {
            throw new MojoFailureException("wendle: the project's jar is not built yet; run the goal in the package phase or later");
        }
        for (Artifact a : project.getArtifacts()) {
            boolean runtimeScope = Artifact.SCOPE_COMPILE.equals(a.getScope()) || Artifact.SCOPE_RUNTIME.equals(a.getScope());
            boolean ownRuntime = a.getGroupId().equals(plugin.getGroupId()) && a.getArtifactId().equals("wendle-runtime");
            if (runtimeScope && !ownRuntime && a.getArtifactHandler().isAddedToClasspath() && a.getFile() != null) {
                artifacts.add(a);
            }
        }
        Set<String> taken = new HashSet<>();
        Set<String> twice = new HashSet<>();
        for (Artifact a : artifacts) {
            if (!taken.add(fileName(a).toLowerCase(Locale.ROOT))) {
                twice.add(fileName(a).toLowerCase(Locale.ROOT));
            }
        }
        Map<String, File> jars = new LinkedHashMap<>();
        for (Artifact a : artifacts) {
            String name = fileName(a);
            jars.put(twice.contains(name.toLowerCase(Locale.ROOT)) ? a.getGroupId() + "-" + name : name, a.getFile());
        }
        return jars;
    }

    static String fileName(Artifact a) {
        String classifier = a.getClassifier() == null || a.getClassifier().isEmpty() ? "" : "-" + a.getClassifier();
        String extension = a.getArtifactHandler().getExtension();
        return a.getArtifactId() + "-" + a.getBaseVersion() + classifier + "." + (extension == null ? "jar" : extension);
    }

    /** Main-Class of the project jar's manifest, or null. */
    private String manifestMainClass() throws MojoExecutionException {
        File jar = project.getArtifact().getFile();
        if (jar == null || !jar.isFile() || !jar.getName().endsWith(".jar")) {
            return null;
        }
        try (JarFile f = new JarFile(jar)) {
            Manifest m = f.getManifest();
            String value = m == null ? null : m.getMainAttributes().getValue("Main-Class");
            return value == null || value.trim().isEmpty() ? null : value.trim();
        } catch (IOException e) {
            throw new MojoExecutionException("wendle: cannot read the manifest of " + jar + ": " + e.getMessage(), e);
        }
    }

    /** Makes folder hold exactly these files (name to source), writing only what changed. */
    static void syncFolder(Path folder, Map<String, File> files) throws IOException {
        Files.createDirectories(folder);
        Set<String> wanted = new HashSet<>();
        for (Map.Entry<String, File> e : files.entrySet()) {
            wanted.add(e.getKey());
            copyIfDifferent(e.getValue().toPath(), folder.resolve(e.getKey()));
        }
        List<Path> stale = new ArrayList<>();
        try (Stream<Path> listing = Files.list(folder)) {
            listing.filter(p -> !wanted.contains(p.getFileName().toString())).forEach(stale::add);
        }
        for (Path p : stale) {
            Files.deleteIfExists(p);
        }
    }
}

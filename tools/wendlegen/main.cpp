// wendlegen: builds launcher executables from a configuration and shows the
// payload of existing ones.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Config.h"
#include "Inspect.h"
#include "SelfPath.h"
#include "Text.h"

#ifndef WENDLEGEN_VERSION
// Used only in the --version text, as "wendlegen 0.0.0" when the build defines no version.
#define WENDLEGEN_VERSION "0.0.0"
#endif
// The build tree this wendlegen comes from: where its stub and runtime are built.
#ifndef WENDLEGEN_BUILD_STUB
#define WENDLEGEN_BUILD_STUB ""
#endif
#ifndef WENDLEGEN_BUILD_RUNTIME
#define WENDLEGEN_BUILD_RUNTIME ""
#endif

#ifndef WENDLEGEN_BUILD_DIR
#define WENDLEGEN_BUILD_DIR ""
#endif

namespace {

namespace fs = std::filesystem;

// The stub name searched for by placesFor when --stub is not given.
constexpr const char* kStubName = "wendle.exe";

// Where wendlegen looks for a file it ships with: beside itself, the installed
// layout (<prefix>/bin/wendlegen with <prefix>/share/wendle/), and, only when it
// runs from its own build tree, that tree's copy.
std::vector<fs::path> placesFor(const std::string& name, const std::string& buildTreePath) {
  // Order matters: firstExisting takes the first hit, so a file beside wendlegen wins over
  // share/wendle, and that wins over the build tree. For /usr/bin/wendlegen the candidates are
  // /usr/bin/wendle.exe, then /usr/share/wendle/wendle.exe.
  std::vector<fs::path> candidates;
  std::string self = wendle::gen::selfExecutablePath();
  // No candidates at all; listOf then reports "nowhere" in the error text.
  if (self.empty()) return candidates;
  fs::path dir = wendle::gen::pathOf(self).parent_path();
  candidates.push_back(dir / name);
  candidates.push_back(dir.parent_path() / "share" / "wendle" / name);
  std::error_code ec;
  const std::string buildDir = WENDLEGEN_BUILD_DIR;
  // The error_code overload of fs::equivalent returns false when either path is missing, so a
  // missing build directory just drops that candidate instead of throwing.
  if (!buildTreePath.empty() && !buildDir.empty() && fs::equivalent(dir, wendle::gen::pathOf(buildDir), ec)) {
    candidates.emplace_back(wendle::gen::pathOf(buildTreePath));
  }
  return candidates;
}

// The first existing file of places, or "".
std::string firstExisting(const std::vector<fs::path>& places) {
  for (const fs::path& p : places) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path count as "not a file" rather than
    // throwing, so the search moves on.
    if (fs::is_regular_file(p, ec)) return wendle::gen::textOf(p);
  }
  return std::string();
}

// Joins the places for the error message, with " and " before the last: a, b, c gives "a, b and
// c", and a, b gives "a and b".
std::string listOf(const std::vector<fs::path>& places) {
  std::string s;
  for (size_t i = 0; i < places.size(); ++i) {
    s += (i == 0 ? "" : i + 1 == places.size() ? " and " : ", ") + wendle::gen::textOf(places[i]);
  }
  return s.empty() ? std::string("nowhere (the path of wendlegen itself is unknown)") : s;
}

// The config's stem plus .exe in the same folder: "conf/app.toml" gives "conf/app.exe", and
// "wendle.toml" (empty parent) gives "wendle.exe".
std::string defaultOutput(const std::string& config) {
  fs::path p = wendle::gen::pathOf(config);
  return wendle::gen::textOf(p.parent_path() / wendle::gen::pathOf(wendle::gen::textOf(p.stem()) + ".exe"));
}

bool endsWithExe(const std::string& path) {
  // Case-insensitive on the last four characters, so "Orders.EXE" passes; anything shorter than
  // four characters fails.
  return path.size() >= 4 && wendle::gen::asciiLower(path.substr(path.size() - 4)) == ".exe";
}

int runBuild(const std::string& config, std::string out, std::string stub, const std::string& runtime,
             wendle::gen::BuildOptions options) {
  const bool warningsAsErrors = options.warningsAsErrors;
  if (stub.empty()) {
    // The search runs only when --stub was not given; a given path is passed on unchecked.
    std::vector<fs::path> places = placesFor(kStubName, WENDLEGEN_BUILD_STUB);
    stub = firstExisting(places);
    if (stub.empty()) {
      std::cerr << "wendlegen: error: no launcher stub found: looked for " << listOf(places)
                << "; give its path with --stub\n";
      return 1;
    }
  }
  // A default output always ends in .exe, so the check below can only fire for an explicit -o.
  if (out.empty()) out = defaultOutput(config);
  if (!endsWithExe(out)) {
    // Without --warnings-as-errors this is only a warning, and the build still goes ahead.
    std::cerr << "wendlegen: " << (warningsAsErrors ? "error" : "warning") << ": the output " << out
              << " does not end in .exe; Windows runs a launcher only under a name that does\n";
    if (warningsAsErrors) return 1;
  }
  // Unlike the stub, a missing runtime is not an error here: runtimeJar stays empty, and
  // runtimeEmbedded later tells whether one was used.
  options.runtimeJar =
      runtime.empty() ? firstExisting(placesFor(wendle::gen::kRuntimeJarName, WENDLEGEN_BUILD_RUNTIME)) : runtime;
  std::vector<wendle::gen::Diagnostic> diagnostics;
  bool runtimeEmbedded = false;
  bool ok = wendle::gen::buildExecutable(config, stub, out, options, diagnostics, &runtimeEmbedded);
  // Diagnostics are printed whether or not the build succeeded, so warnings from a good build
  // still reach stderr.
  for (const wendle::gen::Diagnostic& d : diagnostics) std::cerr << d.format() << "\n";
  if (!ok) return 1;
  // Stdout gets the summary only after a successful build.
  std::cout << "stub: " << stub << "\n";
  if (runtimeEmbedded) std::cout << "runtime: " << options.runtimeJar << "\n";
  std::cout << "wrote " << out << "\n";
  return 0;
}

int runInspect(const std::string& exe, bool json, bool toml, const std::string& extractDir) {
  wendle::gen::InspectedPayload payload;
  std::string error;
  if (!wendle::gen::inspectExecutable(exe, payload, error)) {
    std::cerr << "wendlegen: " << error << "\n";
    return 1;
  }
  // Extraction runs before any printing, and its notice goes to stderr so JSON or TOML output on
  // stdout stays clean.
  if (!extractDir.empty()) {
    if (!wendle::gen::extractPayload(exe, payload, extractDir, error)) {
      std::cerr << "wendlegen: " << error << "\n";
      return 1;
    }
    std::cerr << "extracted to " << extractDir << "\n";
  }
  if (json) {
    std::cout << wendle::gen::formatJson(payload);
  } else if (toml) {
    std::cout << wendle::gen::formatConfiguration(payload);
  } else if (extractDir.empty()) {
    std::cout << wendle::gen::formatListing(payload);
  }
  return 0;
}

constexpr const char* kExamples = R"(Examples:
  wendlegen build wendle.toml                  writes wendle.exe beside wendle.toml
  wendlegen build app.toml -o dist/Orders.exe --warnings-as-errors
  wendlegen inspect dist/Orders.exe --toml     prints a configuration that builds the same payload

Exit codes: 0 built or shown, 1 the configuration or a file has a mistake (every one is
printed, in file order), 2 the command line is wrong.
Documentation: docs/getting-started.md and docs/configuration.md (share/doc/wendle in an
installed wendle).
)";

}  // namespace

// The entry with narrow arguments: main on POSIX, called by wmain on Windows
// (win/Arguments.cpp), which reads the command line as UTF-16.
int wendlegenMain(int argc, char** argv) {
  CLI::App app{"wendlegen: builds wendle launcher executables from a TOML configuration", "wendlegen"};
  app.set_version_flag("--version", std::string("wendlegen ") + WENDLEGEN_VERSION);
  // Zero subcommands is allowed, so a bare "wendlegen" parses and reaches the help-and-exit-2 path
  // at the end.
  app.require_subcommand(0, 1);
  app.footer(kExamples);

  std::string config, out, stub, runtime;
  wendle::gen::BuildOptions options;
  CLI::App* build = app.add_subcommand("build", "Build a launcher executable from a configuration");
  build->add_option("CONFIG", config, "Configuration file (TOML)")->required();
  build->add_option("-o,--output", out, "Output executable (default: CONFIG's name with .exe, beside it)");
  build->add_option("--stub", stub,
                    "Launcher stub (default: wendle.exe beside wendlegen or in ../share/wendle)");
  build->add_option("--runtime", runtime, "wendle-runtime.jar to embed (default: found like the stub)");
  // Flags and options write straight into options, which runBuild receives by value.
  build->add_flag("--warnings-as-errors", options.warningsAsErrors, "Treat warnings as errors: no output is written");
  // What a build tool (the Maven plugin) knows; the configuration's own settings win.
  build->add_option("--main-class", options.mainClass, "Main class when the configuration names none");
  build->add_option("--jar", options.archives,
                    "An archive of the application, embedded under its file name when the configuration embeds "
                    "no file (repeatable)");
  build->add_option("--lib-folder", options.libFolder,
                    "Folder beside the executable that holds the archives and wendle-runtime.jar: put on the class "
                    "path, nothing embedded but the configuration's own files");

  std::string exe, extractDir;
  bool json = false, toml = false;
  CLI::App* inspect = app.add_subcommand("inspect", "Show the payload of a launcher executable");
  inspect->add_option("EXE", exe, "Launcher executable")->required();
  CLI::Option* jsonFlag = inspect->add_flag("--json", json, "Print the payload and its configuration as JSON");
  inspect->add_flag("--toml", toml, "Print a configuration that builds the same payload")->excludes(jsonFlag);
  inspect->add_option("--extract", extractDir,
                      "Write the embedded files, the remainder and wendle.toml into this directory");

  // "wendlegen help" and "wendlegen help build" as the words users try.
  if (argc >= 2 && std::string(argv[1]) == "help") {
    // Handled before parse because "help" is not a registered subcommand and parse would reject
    // it; an unknown second word falls back to the top-level help.
    CLI::App* about = &app;
    if (argc >= 3) {
      for (CLI::App* sub : {build, inspect}) {
        if (sub->get_name() == argv[2]) about = sub;
      }
    }
    std::cout << about->help();
    return 0;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    // app.exit prints the help or version text and returns its exit code.
    return app.exit(e);  // --help and --version derive from it
  } catch (const CLI::ParseError& e) {
    // Exit code 2 marks a wrong command line, as the footer promises.
    std::cerr << "wendlegen: error: " << e.what() << "\nRun 'wendlegen --help' for the usage.\n";
    return 2;
  }

  // A subcommand converts to true once it has been parsed.
  if (*build) return runBuild(config, out, stub, runtime, options);
  if (*inspect) return runInspect(exe, json, toml, extractDir);
  // No subcommand given: usage on stderr and exit 2.
  std::cerr << app.help();
  return 2;
}

#ifndef _WIN32
// Only non-Windows builds define main; on Windows the entry is wmain, which converts its arguments
// and then calls wendlegenMain.
int main(int argc, char** argv) {
  return wendlegenMain(argc, argv);
}
#endif

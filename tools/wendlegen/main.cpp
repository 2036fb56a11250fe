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
#define WENDLEGEN_VERSION "0.0.0"
#endif
// The build tree this wendlegen comes from: where its stub and runtime are built.
#ifndef WENDLEGEN_BUILD_STUB
#define WENDLEGEN_BUILD_STUB ""
#endif
#ifndef WENDLEGEN_BUILD_RUNTIME
#define WENDLEGEN_BUILD_RUNTIME ""
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* kStubName = "wendle.exe";

// The first existing file of: beside wendlegen, the installed layout
// (<prefix>/bin/wendlegen with <prefix>/share/wendle/), the build tree.
std::string findBesideOrInstalled(const std::string& name, const std::string& buildTreePath) {
  std::vector<fs::path> candidates;
  std::string self = wendle::gen::selfExecutablePath();
  if (!self.empty()) {
    fs::path dir = wendle::gen::pathOf(self).parent_path();
    candidates.push_back(dir / name);
    candidates.push_back(dir.parent_path() / "share" / "wendle" / name);
  }
  if (!buildTreePath.empty()) candidates.emplace_back(buildTreePath);
  for (const fs::path& p : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return wendle::gen::textOf(p);
  }
  return std::string();
}

std::string defaultOutput(const std::string& config) {
  fs::path p = wendle::gen::pathOf(config);
  return wendle::gen::textOf(p.parent_path() / wendle::gen::pathOf(wendle::gen::textOf(p.stem()) + ".exe"));
}

int runBuild(const std::string& config, std::string out, std::string stub, const std::string& runtime,
             wendle::gen::BuildOptions options) {
  if (stub.empty()) stub = findBesideOrInstalled(kStubName, WENDLEGEN_BUILD_STUB);
  if (stub.empty()) {
    std::cerr << "wendlegen: error: no launcher stub found (looked for " << kStubName
              << " beside wendlegen, in ../share/wendle and in the build tree); give its path with --stub\n";
    return 1;
  }
  if (out.empty()) out = defaultOutput(config);
  options.runtimeJar =
      runtime.empty() ? findBesideOrInstalled(wendle::gen::kRuntimeJarName, WENDLEGEN_BUILD_RUNTIME) : runtime;
  std::vector<wendle::gen::Diagnostic> diagnostics;
  bool ok = wendle::gen::buildExecutable(config, stub, out, options, diagnostics);
  for (const wendle::gen::Diagnostic& d : diagnostics) std::cerr << d.format() << "\n";
  if (!ok) return 1;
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

}  // namespace

// The entry with narrow arguments: main on POSIX, called by wmain on Windows
// (win/Arguments.cpp), which reads the command line as UTF-16.
int wendlegenMain(int argc, char** argv) {
  CLI::App app{"wendlegen: builds wendle launcher executables from a TOML configuration", "wendlegen"};
  app.set_version_flag("--version", std::string("wendlegen ") + WENDLEGEN_VERSION);
  app.require_subcommand(0, 1);

  std::string config, out, stub, runtime;
  wendle::gen::BuildOptions options;
  CLI::App* build = app.add_subcommand("build", "Build a launcher executable from a configuration");
  build->add_option("CONFIG", config, "Configuration file (TOML)")->required();
  build->add_option("-o,--output", out, "Output executable (default: CONFIG's name with .exe, beside it)");
  build->add_option("--stub", stub,
                    "Launcher stub (default: wendle.exe beside wendlegen, in ../share/wendle or in the build tree)");
  build->add_option("--runtime", runtime, "wendle-runtime.jar to embed (default: found like the stub)");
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
  CLI11_PARSE(app, argc, argv);

  if (*build) return runBuild(config, out, stub, runtime, options);
  if (*inspect) return runInspect(exe, json, toml, extractDir);
  std::cerr << app.help();
  return 2;
}

#ifndef _WIN32
int main(int argc, char** argv) {
  return wendlegenMain(argc, argv);
}
#endif

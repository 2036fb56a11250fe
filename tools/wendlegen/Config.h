// Reads a wendlegen configuration (TOML) into the payload the launcher reads.
#pragma once

#include <string>
#include <vector>

#include "payload/PayloadWriter.h"

namespace wendle::gen {

// A located error: "wendle.toml:12:5: service.name: expected a string, found an integer".
struct Diagnostic {
  std::string file;
  int line = 0;    // 0 when the error has no place in the file
  int column = 0;
  std::string setting;
  std::string text;
  bool warning = false;  // printed, output still written (unless warnings count as errors)

  std::string format() const;
};

// The Java side of the launcher, embedded unless [files] embed_runtime = false.
constexpr const char* kRuntimeJarName = "wendle-runtime.jar";

struct BuildOptions {
  // wendle-runtime.jar to embed; empty when none was found (then a configuration
  // that embeds the runtime is an error).
  std::string runtimeJar;
  bool warningsAsErrors = false;
  // What a build tool knows about the application, used where the configuration is silent:
  // the main class, when the configuration names none;
  std::string mainClass;
  // the application's archives, embedded under their file names when the configuration
  // embeds no file itself and there is no libFolder;
  std::vector<std::string> archives;
  // a folder beside the executable that holds the application's archives and
  // wendle-runtime.jar (the caller puts them there): a class path entry scans it, and
  // the runtime is not embedded.
  std::string libFolder;
};

// Parses configuration text. Relative source paths of embedded files and of the
// remainder are resolved against baseDir. Checks every value, including that the
// named files exist; on failure returns false and fills error.
bool parseConfiguration(const std::string& text, const std::string& fileName, const std::string& baseDir,
                        payload::Payload& out, Diagnostic& error);

// Reads and parses a configuration file (baseDir: the file's directory).
bool loadConfiguration(const std::string& path, payload::Payload& out, Diagnostic& error);

// Why the launcher would refuse an embedded file name, or "" when it accepts it.
// The name is given with '\' or '/' between its parts.
std::string embeddedNameProblem(const std::string& name);

// Loads the configuration and writes the launcher copy: the stub followed by the
// payload. Nothing is left at outPath on failure. Reads the configuration as it
// stands: no checks of a usable configuration, no runtime added (the packing layer).
bool buildExecutable(const std::string& configPath, const std::string& stubPath, const std::string& outPath,
                     Diagnostic& error);

// What a user's build runs: loads the configuration, embeds the runtime, checks
// that the configuration can start (errors) and is likely what was meant
// (warnings), and writes the launcher copy when there is no error. Every
// diagnostic lands in diagnostics, in file order (those without a place first); returns false
// on any error (warnings count as errors with options.warningsAsErrors). An
// existing outPath is replaced only by a complete new file. runtimeEmbedded, when
// given, tells whether options.runtimeJar went into the output.
bool buildExecutable(const std::string& configPath, const std::string& stubPath, const std::string& outPath,
                     const BuildOptions& options, std::vector<Diagnostic>& diagnostics,
                     bool* runtimeEmbedded = nullptr);

}  // namespace wendle::gen

// wendle-jni-run: runs the Java side of a generated launcher on the host's JVM
// through the launcher's own JNI path, as "/run" would on Windows. It reads the
// configuration from the launcher's payload, assembles the VM options (the
// class path given on the command line goes in front), loads libjvm.so and
// calls the Java-side main with the launcher's argument protocol.
//
//   wendle-jni-run LAUNCHER.exe LIBJVM CLASSPATH [PROGRAM ARGUMENTS...]
//
// With WENDLE_LOG=yes the diagnostic log lines go to standard error.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "base/ConfigKeys.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "launch/FakeLaunchSystem.h"
#include "payload/ConfigStore.h"
#include "payload/PayloadReader.h"
#include "windows/JavaVMLauncher.h"

namespace {

class StderrLog : public wendle::LogBackend {
 public:
  bool enabled() override { return true; }
  void writeLine(const std::wstring& text, bool isError) override {
    std::string line;
    for (wchar_t c : text) line += c < 0x80 ? static_cast<char>(c) : '?';
    std::fprintf(stderr, "log: %s%s\n", isError ? "ERROR: " : "", line.c_str());
  }
};

std::string hostLocale() { return "en_US"; }

}  // namespace

int main(int argc, char** argv) {
  using namespace wendle;
  if (argc < 4) {
    std::fprintf(stderr, "usage: wendle-jni-run LAUNCHER.exe LIBJVM CLASSPATH [ARGUMENTS...]\n");
    return 2;
  }
  StderrLog log;
  const char* logging = std::getenv("WENDLE_LOG");
  if (logging != nullptr && std::string(logging) == "yes") setLogBackend(&log);

  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MemoryByteSource source(std::move(bytes));
  PayloadReader reader(source);
  std::wstring error;
  if (!reader.seekToPayload() || !loadConfigurationFrom(reader, configStore(), &hostLocale, error)) {
    std::fprintf(stderr, "%s: no readable payload\n", argv[1]);
    return 1;
  }
  isServiceProcess = false;
  noRedirect = true;

  void* library = dlopen(argv[2], RTLD_NOW | RTLD_GLOBAL);
  auto entry = library ? reinterpret_cast<CreateJavaVMFunction>(dlsym(library, "JNI_CreateJavaVM")) : nullptr;
  if (entry == nullptr) {
    std::fprintf(stderr, "%s: %s\n", argv[2], dlerror());
    return 1;
  }

  // The class path the extraction would have provided, in front of everything.
  std::string& line = configStore().settings[keys::kVmOptions];
  line += std::string(line.empty() ? "" : " ") + "\"-classpath/p " + argv[3] + "\"";

  LaunchPropertyInputs properties;
  properties.modulePath = argv[1];
  properties.path = std::getenv("PATH") ? std::getenv("PATH") : "";
  properties.manpathSet = std::getenv("MANPATH") != nullptr;
  ArgumentVector arguments;
  for (int i = 4; i < argc; ++i) {
    std::string a = argv[i];
    arguments.append(std::wstring(a.begin(), a.end()));
  }
  test::FakeLaunchSystem system;
  std::optional<LaunchFailure> failure;
  bool ok = runJvm(system, entry, launchSystemProperties(properties), arguments, true, failure);
  if (failure) {
    std::fprintf(stderr, "the launch ended with message %d\n", failure->messageKey);
    return 1;
  }
  return ok ? 0 : 1;
}

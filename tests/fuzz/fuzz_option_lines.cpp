// The option-line grammar: single lines and whole options files (with
// includes of themselves) over the in-memory system of the host tests.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "launch/FakeLaunchSystem.h"
#include "windows/VmOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wendle;
  fuzz::Input in(data, size);
  test::FakeLaunchSystem system;
  system.setEnv("HOME", "C:\\home");
  std::string fileText = in.field();
  system.files[L"C:\\app\\a.vmoptions"] = fileText;
  system.files[L"C:\\app\\b.vmoptions"] = "-include-options a.vmoptions\n-Xmx1m\n";
  std::wstring line = in.restWide();
  VmOptionList options;
  ClassPathOverrides overrides;
  processOptionLine(system, nullptr, line, options, overrides);
  readOptionsFile(system, L"C:\\app\\b.vmoptions", system.openOptionsFile(L"C:\\app\\a.vmoptions"), options,
                  overrides);
  if (system.openFiles != 0) std::abort();  // every file opened is closed
  std::string classPath;
  buildClassPath(system, overrides, classPath);
  return 0;
}

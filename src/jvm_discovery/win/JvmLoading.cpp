// PATH for native libraries and loading the chosen runtime's jvm.dll. PATH is
// held as a text of any length; only Windows' own limit for a variable applies,
// and a value Windows refuses is logged and left.
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "fs/Paths.h"
#include "fs/win/BufferCall.h"
#include "jvm_discovery/JvmLibrary.h"
#include "jvm_discovery/win/Discovery.h"
#include "jvm_discovery/win/LibraryPlaces.h"
#include "launcher/Log.h"
#include "launcher/win/LaunchSteps.h"
#include "payload/ConfigKeys.h"
#include "payload/ConfigStore.h"
#include "windows/Expansion.h"

namespace wendle {
namespace {

// Windows' limit for an environment variable, terminator included.
constexpr DWORD kEnvironmentValueLimit = 32767;
constexpr int32_t kPreferredVariantBuffer = 200;

// PATH as it is now; unset counts as empty.
std::string currentPath() {
  std::string value;
  if (!callWithBuffer<char>(
          value, [](char* b, DWORD n) { return GetEnvironmentVariableA("PATH", b, n); }, kEnvironmentValueLimit))
    value.clear();
  return value;
}

// Sets PATH in the process environment and in the C runtime's copy.
void setPath(const std::string& value, const wchar_t* okLine, const wchar_t* failedLine) {
  BOOL set = SetEnvironmentVariableA("PATH", value.c_str());
  DWORD err = GetLastError();
  if (set)
    logMessage(okLine, value.c_str());
  else
    logMessage(failedLine, value.c_str(), static_cast<int>(err));
  std::string entry = "PATH=" + value;
  _putenv(entry.c_str());
}

HMODULE tryJvmDll(const std::string& binDirectory, const std::string& variant) {
  std::string path = binDirectory + "\\" + variant + "\\jvm.dll";
  bool exists = fileExists(path);
  logMessage(L"Trying %S (exists %d)", path.c_str(), exists ? 1 : 0);
  HMODULE library = LoadLibraryA(path.c_str());
  DWORD err = GetLastError();
  if (exists && library == nullptr) logMessage(L"Failed with error code %d", static_cast<int>(err));
  return library;
}

HMODULE loadJvmDllFromBin(const std::string& javaExe) {
  std::string binDirectory = binDirectoryOf(javaExe);
  std::string before = currentPath();
  setPath(before + ";" + binDirectory, L"Setting PATH %S", L"Setting PATH %S failed with error %d");
  // jvm.dll takes its C runtime from its own runtime, as the runtime's java.exe does.
  std::vector<HMODULE> cRuntime = loadCRuntimeFrom(binDirectory);
  HMODULE library = nullptr;
  for (const std::string& variant : jvmVariants(getConfigString(keys::kPreferredJvmVariant, kPreferredVariantBuffer))) {
    library = tryJvmDll(binDirectory, variant);
    if (library != nullptr) return library;
  }
  freeLibraries(cRuntime);
  setPath(before, L"Setting PATH %S", L"Setting PATH %S failed with error %d");
  return nullptr;
}

}  // namespace

void setNativeLibraryPath() {
  // Runs in the process that will run the JVM, and only there.
  leaveCurrentDirectoryOutOfLibrarySearch();
  std::string list = getConfigString(keys::kNativeLibraryDirs, kTextBufferSize);
  logMessage(L"native lib dir is %S", list.c_str());
  expandVariablesNarrow(list);
  std::string value;
  for (const std::string& entry : splitList(list)) {
    if (!value.empty()) value += ';';
    value += resolvePath(entry, nullptr);
  }
  if (!value.empty() && value.back() != ';') value += ';';
  value += currentPath();
  setPath(value, L"Setting PATH (native libs) %S", L"Setting PATH (native libs) %S failed with error %d");
}

HMODULE loadJvmDll(const std::string& javaExe) {
  logMessage(L"Trying to load JVM-DLL from %S", javaExe.c_str());
  HMODULE library = loadJvmDllFromBin(javaExe);
  if (library != nullptr) return library;
  return loadJvmDllFromBin(privateJrePathOf(javaExe));
}

bool resolveCreateJavaVM(HMODULE library) {
  if (library == nullptr) return false;
  FARPROC entry = GetProcAddress(library, "JNI_CreateJavaVM");
  DWORD err = GetLastError();
  if (entry == nullptr) {
    logMessage(L"GetProcAddress(JNI_CreateJavaVM) failed (%d)", static_cast<int>(err));
    return false;
  }
  createJavaVMEntry = reinterpret_cast<CreateJavaVMFunction>(reinterpret_cast<void*>(entry));
  return true;
}

}  // namespace wendle

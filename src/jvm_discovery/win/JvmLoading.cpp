// PATH for native libraries and loading the chosen runtime's jvm.dll. PATH is
// held as wide text of any length; only Windows' own limit for a variable
// applies, and a value Windows refuses is logged and left.
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "base/ConfigKeys.h"
#include "base/Log.h"
#include "base/win/PathVariable.h"
#include "fs/Paths.h"
#include "jvm_discovery/win/Discovery.h"
#include "jvm_discovery/win/LibraryPlaces.h"
#include "payload/ConfigStore.h"
#include "windows/Expansion.h"
#include "windows/JvmLibrary.h"

namespace wendle {
namespace {

constexpr int32_t kPreferredVariantBuffer = 200;

// PATH as it is now; absent when it cannot be read: PATH must then never be
// replaced by a value that lost its entries.
std::optional<std::wstring> currentPath() {
  return readPathVariable("GetEnvironmentVariableW PATH failed (%d), PATH left as it is");
}

// Sets PATH in the process environment and in the C runtime's copy: both get
// the value, or (previous back in place) neither does.
void setPath(const std::wstring& value, const std::wstring& previous, const wchar_t* okLine,
             const wchar_t* failedLine) {
  BOOL set = SetEnvironmentVariableW(L"PATH", value.c_str());
  DWORD err = GetLastError();
  if (!set) {
    logMessage(failedLine, value.c_str(), static_cast<int>(err));
    return;
  }
  logMessage(okLine, value.c_str());
  std::wstring entry = L"PATH=" + value;
  if (_wputenv(entry.c_str()) != 0) {
    logError("_wputenv PATH failed, PATH set back");
    SetEnvironmentVariableW(L"PATH", previous.c_str());
  }
}

// A narrow path list in its wide form; false (logged) when it has none.
bool widePathText(const std::string& narrow, std::wstring& wide) {
  if (fileApiToWide(narrow, wide)) return true;
  logError("path not convertible from code page %u, PATH left as it is: %S", fileApiCodePage(), narrow.c_str());
  return false;
}

HMODULE tryJvmDll(const std::string& binDirectory, const std::string& variant) {
  std::string path = binDirectory + "\\" + variant + "\\jvm.dll";
  bool exists = fileExists(path);
  logMessage("Trying %S (exists %d)", path.c_str(), exists ? 1 : 0);
  HMODULE library = LoadLibraryA(path.c_str());
  DWORD err = GetLastError();
  if (exists && library == nullptr) logMessage("Failed with error code %d", static_cast<int>(err));
  return library;
}

HMODULE loadJvmDllFromBin(const std::string& javaExe) {
  std::string binDirectory = binDirectoryOf(javaExe);
  std::optional<std::wstring> before = currentPath();
  std::wstring wideBin;
  bool changePath = before && widePathText(binDirectory, wideBin);
  if (changePath) setPath(*before + L";" + wideBin, *before, L"Setting PATH %s", L"Setting PATH %s failed with error %d");
  // jvm.dll takes its C runtime from its own runtime, as the runtime's java.exe does.
  std::vector<HMODULE> cRuntime = loadCRuntimeFrom(binDirectory);
  HMODULE library = nullptr;
  for (const std::string& variant : jvmVariants(getConfigString(keys::kPreferredJvmVariant, kPreferredVariantBuffer))) {
    library = tryJvmDll(binDirectory, variant);
    if (library != nullptr) return library;
  }
  freeLibraries(cRuntime);
  if (changePath) setPath(*before, *before, L"Setting PATH %s", L"Setting PATH %s failed with error %d");
  return nullptr;
}

}  // namespace

void setNativeLibraryPath() {
  // Runs in the process that will run the JVM, and only there.
  leaveCurrentDirectoryOutOfLibrarySearch();
  std::string list = getConfigString(keys::kNativeLibraryDirs, kTextBufferSize);
  logMessage("native lib dir is %S", list.c_str());
  expandVariablesNarrow(list);
  std::string value;
  for (const std::string& entry : splitList(list)) {
    if (!value.empty()) value += ';';
    value += resolvePath(entry, nullptr);
  }
  if (!value.empty() && value.back() != ';') value += ';';
  std::optional<std::wstring> before = currentPath();
  std::wstring front;
  if (!before || !widePathText(value, front)) return;
  setPath(front + *before, *before, L"Setting PATH (native libs) %s",
          L"Setting PATH (native libs) %s failed with error %d");
}

HMODULE loadJvmDll(const std::string& javaExe, const FoundVersions* found) {
  logMessage("Trying to load JVM-DLL from %S", javaExe.c_str());
  HMODULE library = loadJvmDllFromBin(javaExe);
  if (library != nullptr) return library;
  library = loadJvmDllFromBin(privateJrePathOf(javaExe));
  if (library == nullptr) logRuntimeRefusal(javaExe, knownVersionOf(javaExe, found), Refusal::NoJvmDll);
  return library;
}

bool resolveCreateJavaVM(HMODULE library) {
  if (library == nullptr) return false;
  FARPROC entry = GetProcAddress(library, "JNI_CreateJavaVM");
  DWORD err = GetLastError();
  if (entry == nullptr) {
    logMessage("GetProcAddress(JNI_CreateJavaVM) failed (%d)", static_cast<int>(err));
    return false;
  }
  createJavaVMEntry = reinterpret_cast<CreateJavaVMFunction>(reinterpret_cast<void*>(entry));
  return true;
}

}  // namespace wendle

// The JVM launch step of a running launcher: gathers the launch system
// properties from the process, runs the portable sequence (windows/JavaVMLauncher)
// against the loaded runtime, loads the strandix helper library, and ends the
// launcher on the failures that sequence reports.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/Log.h"
#include "base/win/PathVariable.h"
#include "fs/Paths.h"
#include "instance/InstanceGuard.h"
#include "payload/ConfigStore.h"
#include "payload/Leftovers.h"
#include "windows/JavaVMLauncher.h"
#include "windows/JvmLibrary.h"
#include "windows/win/WinLaunchSystem.h"


namespace wendle {
namespace {

// The helper library's export: registerNatives(env, module, logError routine).
using RegisterNativesFunction = uint8_t (*)(void* env, HMODULE module, void* logRoutine);

constexpr size_t kHelperPathBuffer = 4000;

std::string semaphoreName() { return instanceSemaphoreName ? *instanceSemaphoreName : std::string(); }

// PATH for the library path property, made narrow for the VM; empty when it
// cannot be read.
std::string currentPath() {
  std::optional<std::wstring> path = readPathVariable("GetEnvironmentVariableW PATH failed (%d)");
  return path ? toNarrow(*path, nullptr) : std::string();  // a character without a narrow form becomes '?'
}

}  // namespace

void WinLaunchSystem::loadHelperLibrary(void* env) {
  logMessage("load helper dll");
  std::wstring directory;
  if (!fileApiToWide(getConfigString(keys::kInstallationDirectory, kHelperPathBuffer), directory)) {
    logError("installation directory not convertible from code page %u", fileApiCodePage());
    return;
  }
  std::wstring path = resolvePathW(directory, false, nullptr);
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += L".strandix\\sdxinst.dll";
  if (path.size() >= kHelperPathBuffer) {
    logError("helper dll path too long: %s", path.c_str());
    return;
  }
  HMODULE module = LoadLibraryW(path.c_str());
  DWORD err = GetLastError();
  logMessage("helper dll %p %s", static_cast<void*>(module), path.c_str());
  if (module == nullptr) {
    logMessage("LoadLibraryW failed (%d)", static_cast<int>(err));
    return;
  }
  // The library stays loaded for the life of the process.
  auto registerNatives = reinterpret_cast<RegisterNativesFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, "registerNatives")));
  if (registerNatives == nullptr) {
    logError("did not find register natives in helper dll");
    return;
  }
  if (!callInitFromLauncher(true)) return;
  if (registerNatives(env, module, reinterpret_cast<void*>(static_cast<void (*)(const wchar_t*, ...)>(&logError))) == 0) {
    logError("registering helper dll failed");
    callInitFromLauncher(false);
  }
}

// What earlier starts left is removed beside the running application.
void WinLaunchSystem::vmCreated() { startLeftoverSweep(); }

namespace {

std::vector<std::string> processLaunchProperties() {
  LaunchPropertyInputs in;
  in.semaphoreName = semaphoreName();
  in.modulePath = getModulePath();
  in.path = currentPath();
  in.manpathSet = std::getenv("MANPATH") != nullptr;
  in.consoleCodepage = GetConsoleOutputCP();
  return launchSystemProperties(in);
}

}  // namespace

void showLaunchFailure(const LaunchFailure& failure) {
  if (failure.messageKey == 0)
    showError(failure.text);
  else
    showErrorMessage(failure.messageKey, failure.argument ? failure.argument->c_str() : nullptr);
}

bool assembleLaunch(const ArgumentVector& arguments, VmOptionList& options,
                    std::vector<std::u16string>& mainArguments) {
  WinLaunchSystem system;
  std::optional<LaunchFailure> failure = assembleVmOptions(system, processLaunchProperties(), arguments, options);
  mainArguments = buildMainArguments(system, arguments);
  if (failure) showLaunchFailure(*failure);
  return !failure;
}

bool launchJvm(ArgumentVector& arguments, bool destroyAfterMain) {
  logMessage("launching program");
  std::vector<std::string> properties = processLaunchProperties();

  WinLaunchSystem system;
  std::optional<LaunchFailure> failure;
  bool ok = runJvm(system, createJavaVMEntry, properties, arguments, destroyAfterMain, failure);
  if (ok) finishLeftoverSweep();
  if (failure) {
    showLaunchFailure(*failure);
    exitLauncher(1);
  }
  return ok;
}

}  // namespace wendle

#include "launcher/Startup.h"

#include <windows.h>

#include <string>

#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "fs/Paths.h"
#include "instance/win/SingleInstance.h"
#include "jvm_discovery/win/Discovery.h"
#include "payload/ConfigStore.h"
#include "payload/Configuration.h"
#include "payload/Extraction.h"
#include "service/win/ServiceControl.h"
#include "windows/Expansion.h"
#include "windows/win/WinLaunchSystem.h"

namespace wendle {
namespace {

// Key 2001 is read into a 2-byte buffer: only its first character counts.
constexpr int32_t kFlavourBufferSize = 2;

void readFlavourLetter() {
  std::string flavour = getConfigString(keys::kFlavour, kFlavourBufferSize);
  flavourLetter = flavour.empty() ? 0 : flavour[0];
  const wchar_t* name = flavourLetter == 'i' ? L"strandix" : L"wendle";
  if (flavourLetter != 0)
    logMessage("flavour letter %c: %s flavour", static_cast<int>(static_cast<unsigned char>(flavourLetter)), name);
  else
    logMessage("no flavour letter: %s flavour", name);
}

void changeWorkingDirectory() {
  std::wstring directory = getConfigWideString(keys::kWorkingDirectory, kTextBufferSize);
  if (directory.empty()) {
    logMessage("working directory unchanged");
    return;
  }
  // A working directory is a wide path: the variables take their long (wide)
  // forms and a relative path goes below the wide launcher directory, so that a
  // folder name outside ASCII (or the ANSI code page) stays intact.
  expandVariables(directory, false);
  std::wstring full = getFullPathW(directory, false, true);
  if (full.size() > static_cast<size_t>(kTextBufferSize - 1)) {
    logMessage("working directory cut to %d characters (%d)", static_cast<int>(kTextBufferSize - 1),
               static_cast<int>(full.size()));
    full.resize(kTextBufferSize - 1);
  }
  BOOL changed = SetCurrentDirectoryW(full.c_str());
  DWORD err = GetLastError();
  // A failed change is not fatal: the launch goes on in the old directory.
  logMessage("change working directory to %s", full.c_str());
  if (!changed) logMessage("SetCurrentDirectoryW failed (%d)", static_cast<int>(err));
}

}  // namespace

void initializeLauncher() {
  extractionDir.clear();
  loadConfiguration();
  readFlavourLetter();
  changeWorkingDirectory();
}

void launchApplication(ArgumentVector& arguments, bool installConsoleHandler) {
  failUnlessExtracted(extractFiles());
  setNativeLibraryPath();
  if (installConsoleHandler) {
    logMessage("registering ConsoleCtrlHandler");
    BOOL registered = SetConsoleCtrlHandler(consoleControlHandler, TRUE);
    DWORD err = GetLastError();
    if (!registered) logMessage("SetConsoleCtrlHandler failed (%d)", static_cast<int>(err));
  }
  checkSingleInstance();
  // Both steps have shown their own messages when they fail.
  if (!LoadDLL()) exitLauncher(1);
  if (!launchJvm(arguments, true)) exitLauncher(1);
}

}  // namespace wendle

// Runtimes shipped with their jars in packed form: each lib\*.jar.pack and
// lib\ext\*.jar.pack whose jar is missing is expanded with the runtime's own
// bin\unpack200.exe, then removed once the jar is there.
#include <windows.h>

#include <vector>

#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/Log.h"
#include "base/win/Handles.h"
#include "fs/Paths.h"
#include "jvm_discovery/win/Discovery.h"

namespace wendle {
namespace {

void unpackPackFile(const std::string& directory, const std::string& packPath) {
  std::string jarPath = packPath.substr(0, packPath.size() - 5);  // less ".pack"
  if (!fileExists(packPath)) {
    logMessage("pack path doesn't exists");
    return;
  }
  std::string tool = directory + "\\bin\\unpack200.exe";
  std::string arguments = unpackArguments(packPath, jarPath);
  logMessage("%S", tool.c_str());
  logMessage("%S", arguments.c_str());

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info = {};
  std::vector<char> commandLine(arguments.begin(), arguments.end());
  commandLine.push_back('\0');
  BOOL started = CreateProcessA(tool.c_str(), commandLine.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS,
                                nullptr, nullptr, &startup, &info);
  DWORD err = GetLastError();
  if (!started) {
    logMessage("could not create unpack process");
    logMessage("CreateProcessA failed (%d)", static_cast<int>(err));
    failWithMessage(keys::kMsgFatalError, keys::kFatalUnpackNotStarted);
  }
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  logMessage("waiting for unpack200 to finish");
  DWORD exitCode = waitForExitCode(process.get(), INFINITE);
  logMessage("unpack200 exited with %d", static_cast<int>(exitCode));
  logMessage("unpack done");
  // The packed file may be the runtime's only copy of the archive: it goes only
  // after a clean unpack, else the next start tries again.
  if (exitCode != 0 || !fileExists(jarPath)) return;
  // The tool's "-r" may have removed the packed file already.
  if (!DeleteFileA(packPath.c_str())) {
    err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND) logMessage("could not delete packed file (error %d)", static_cast<int>(err));
  }
}

void unpackDirectory(const std::string& directory, const char* subdirectory, bool& announced) {
  std::string pattern = directory + "\\" + subdirectory + "\\*.jar.pack";
  WIN32_FIND_DATAA data;
  UniqueFind search(FindFirstFileA(pattern.c_str(), &data));
  if (!search) return;
  do {
    std::string target = packTargetName(data.cFileName);
    if (target.empty()) continue;
    std::string jarPath = directory + "\\" + subdirectory + "\\" + target;
    logMessage("checking %S", jarPath.c_str());
    if (fileExists(jarPath)) continue;
    if (!announced) {
      logMessage("Unpacking JRE");
      writeStdout(L"Preparing JRE ...\n");
      announced = true;
    }
    unpackPackFile(directory, jarPath + ".pack");
  } while (FindNextFileA(search.get(), &data));
}

}  // namespace

void prepareJre(const std::string& directory) {
  bool announced = false;
  unpackDirectory(directory, "lib", announced);
  unpackDirectory(directory, "lib\\ext", announced);
  if (announced) logMessage("Unpacking JRE done");
}

}  // namespace wendle

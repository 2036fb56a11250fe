// The entry of every launcher process: decides which role this process plays
// (service control command, service child, console run, service process).
#include <windows.h>

#include <cstdlib>
#include <string>

#include "base/CommandLine.h"
#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "base/win/LogFile.h"
#include "fs/Paths.h"
#include "fs/TempDir.h"
#include "launcher/Dispatch.h"
#include "launcher/Startup.h"
#include "payload/ConfigStore.h"
#include "service/ServiceCommands.h"
#include "service/win/EventLog.h"
#include "service/win/ServiceHost.h"

namespace wendle {
namespace {

void printUsage() { writeStdout(usageLine(moduleFileNameW())); }

// The options are checked before anything changes: a refused install removes
// no existing service and starts nothing.
int install(int startType, bool interactive, bool thenStart) {
  InstallOptions options;
  if (!checkInstallOptions(options)) return 1;
  int result = commandInstall(startType, interactive, options);
  return thenStart ? commandStart() : result;  // install-and-start: the start's result decides
}

int runCommand(const CommandWord& cw) {
  int installType = getConfigInt(keys::kLauncherKind) == keys::kKindAutoStartService ? kStartAutomatic : kStartOnDemand;
  switch (cw.command) {
    case Command::Usage:
      printUsage();
      return 0;
    case Command::Install:
      return install(installType, cw.interactive, false);
    case Command::InstallAndStart:
      return install(installType, cw.interactive, true);
    case Command::InstallAuto:
      return install(kStartAutomatic, cw.interactive, false);
    case Command::InstallDemand:
      return install(kStartOnDemand, cw.interactive, false);
    case Command::Uninstall:
      return commandUninstall(true);
    case Command::Stop:
      return commandStop(true);
    case Command::Start:
      return commandStart();
    case Command::Status:
      return commandStatus();
    case Command::None:
      break;
  }
  return -1;
}

// The exit code of the service process: started from a console rather than by
// the Service Control Manager (a mistyped or missing command word), the
// dispatcher fails with 1063 and the usage text says what was expected.
int runDispatcher() {
  // The table's name has a buffer of its own for the life of the process:
  // serviceMain replaces serviceName while the dispatcher still holds the table.
  static std::string& tableName = *new std::string(serviceName);
  static SERVICE_TABLE_ENTRYA table[] = {{tableName.data(), serviceMain}, {nullptr, nullptr}};
  logMessage("calling StartServiceCtrlDispatcher");
  BOOL ok = StartServiceCtrlDispatcherA(table);
  DWORD err = GetLastError();
  if (!ok) logMessage("StartServiceCtrlDispatcher failed with error %d", static_cast<int>(err));
  logMessage("StartServiceCtrlDispatcher returned");
  if (ok || err != ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) return 0;
  printUsage();
  return 1;
}

int launcherEntry(const std::string& tail) {
  isServiceProcess = true;
  initializeLauncher();
  serviceName = getConfigString(keys::kServiceName, kTextBufferSize);

  CommandWord cw = parseCommandTail(tail);
  if (cw.nameGiven) serviceName = cw.name.substr(0, kTextBufferSize - 1);
  if (cw.command != Command::None) {
    logMessage("command %S for service %S", cw.word.c_str(), serviceName.c_str());
    return runCommand(cw);
  }

  const wchar_t* commandLine = GetCommandLineW();
  logMessage("command line2 %s", commandLine);
  ArgumentVector args;
  splitCommandLine(commandLine, args);
  args.removeFirst();
  RunMode mode = recogniseRunMode(args);
  if (mode == RunMode::ConsoleRun) noRedirect = true;
  if (mode == RunMode::ConsoleRun || mode == RunMode::ConsoleRunRedirect) isServiceProcess = false;
  if (mode != RunMode::ServiceProcess)
    logMessage("isServiceProcess: %d, noRedirect: %d, arguments: %d", isServiceProcess ? 1 : 0, noRedirect ? 1 : 0,
               static_cast<int>(args.size()));
  switch (mode) {
    case RunMode::ServiceChild:
      logMessage("running as service child");
      // The host passes the name the service runs under first.
      if (!args.empty()) reportFailuresUnder(args[0]);
      launchApplication(args, true);
      break;
    case RunMode::ConsoleRun:
      logMessage("running service");
      launchApplication(args, false);
      break;
    case RunMode::ConsoleRunRedirect:
      logMessage("running service with redirection");
      launchApplication(args, false);
      break;
    case RunMode::Diagnose:
    case RunMode::DiagnoseJson:
      // The text after the word is arguments: the service is always the configured one.
      serviceName = getConfigString(keys::kServiceName, kTextBufferSize);
      diagnoseApplication(args, mode == RunMode::DiagnoseJson);
    case RunMode::ServiceProcess:
      return runDispatcher();
  }
  return 0;
}

}  // namespace
}  // namespace wendle

int main() {
  // The log file goes into the temporary directory the rooms above choose.
  wendle::installFileLog([] { return wendle::chooseTempDirW(false); });
  const char* line = GetCommandLineA();
  return wendle::launcherEntry(wendle::commandTail(line ? line : ""));
}

// An uncaught exception (only an allocation failure can raise one) ends the
// process without the C++ runtime's verbose handler, which would pull the
// symbol demangler into the executable.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

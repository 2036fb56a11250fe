// The diagnose run mode: every launch step up to the creation of the VM, with
// the report written on the way. It takes no single-instance semaphore,
// writes no process-id record and shows every failure on standard error.
#include <windows.h>

#include <string>
#include <vector>

#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/ProcessState.h"
#include "base/win/BufferCall.h"
#include "fs/Paths.h"
#include "instance/win/SingleInstance.h"
#include "jvm_discovery/win/Discovery.h"
#include "launcher/Diagnosis.h"
#include "launcher/Startup.h"
#include "payload/ConfigStore.h"
#include "payload/Extraction.h"
#include "service/ServiceCommands.h"
#include "service/win/EventLog.h"
#include "windows/JavaVMLauncher.h"
#include "windows/win/WinLaunchSystem.h"

namespace wendle {
namespace {

// Set only while the runtime search runs, because the search's callback is a plain function that
// carries no context.
DiagnosisWriter* report = nullptr;  // the report under way, for the search's candidates

// Each candidate becomes one object in the candidate list that diagnoseApplication opens; this
// must only run while report points to a live writer.
void writeCandidate(const SearchCandidate& c) {
  DiagnosisWriter& w = *report;
  w.beginItem();
  w.field("source", std::string(c.source));
  w.field("path", c.path);
  w.field("version", c.version);
  w.field("versionFrom", std::string(c.versionFrom));
  w.field("refused", c.refused);
  w.flag("chosen", c.chosen);
  w.endItem();
}

void writeLaunch(DiagnosisWriter& w, const ArgumentVector& arguments) {
  VmOptionList options;
  std::vector<std::u16string> mainArguments;
  // The options and main arguments are assembled as a launch would pass them, but no VM is
  // created.
  assembleLaunch(arguments, options, mainArguments);
  w.beginList("vmOptions");
  for (const std::string& option : options.options) w.item(toWide(option));
  w.endList();
  w.beginList("classPath");
  // Each class path element is checked for existence, so a missing entry shows in the report.
  for (const std::string& element : classPathElements(options.options)) {
    w.beginItem();
    w.field("path", element);
    w.flag("exists", fileExists(element));
    w.endItem();
  }
  w.endList();
  w.beginList("mainArguments");
  // Each UTF-16 unit is copied unchanged into the wide string.
  for (const std::u16string& argument : mainArguments) w.item(std::wstring(argument.begin(), argument.end()));
  w.endList();
}

void writeService(DiagnosisWriter& w) {
  InstalledService service = queryInstalledService();
  if (!service.installed) {
    w.none("installedService");
    return;
  }
  w.beginObject("installedService");
  w.field("state", service.state);
  w.field("startType", service.startType);
  w.field("account", service.account);
  w.field("commandLine", service.commandLine);
  // The manager may hold the path quoted, in 8.3 form or in other case.
  w.flag("runsThisExecutable", namesThisExecutable(commandLineExecutable(service.commandLine)));
  w.endObject();
}

}  // namespace

void DiagnosisWriter::field(const char* name, const std::string& value) { field(name, toWide(value)); }

void diagnoseApplication(ArgumentVector& arguments, bool json) {
  messageBoxMode = false;
  std::vector<std::wstring> failures;
  // Failures reported while shownErrors points here are gathered in this vector and written out in
  // the failures list at the end.
  shownErrors = &failures;
  DiagnosisWriter w(json);
  w.field("executable", moduleFileNameW());
  w.field("serviceName", serviceName);
  w.field("flavour", flavourLetter == 'i' ? L"strandix" : L"wendle");
  std::wstring directory;
  callWithBuffer(directory, [](wchar_t* b, DWORD n) { return GetCurrentDirectoryW(n, b); });
  w.field("workingDirectory", directory);

  // Extraction and the native library path come before the search, in the order of a real launch,
  // so the search sees the same state.
  failUnlessExtracted(extractFiles());
  setNativeLibraryPath();

  w.beginList("javaRuntimeCandidates");
  // The list is opened before the search so every reported candidate lands inside it; the hook is
  // cleared right after, so no later search writes to this writer.
  report = &w;
  searchReport = writeCandidate;
  bool usable = LoadDLL();
  searchReport = nullptr;
  w.endList();
  // The launch is assembled only when the search found a usable runtime.
  if (usable) writeLaunch(w, arguments);
  std::string launcherClass = launcherClassName();
  // Slashes become dots, so "a/b/Main" is shown as "a.b.Main".
  for (char& c : launcherClass)
    if (c == '/') c = '.';
  w.field("launcherClass", launcherClass);
  w.field("mainClass", getConfigWideString(keys::kMainClass, kTextBufferSize));
  w.flag("singleInstance", getConfigInt(keys::kSingleInstance) != 0);
  w.flag("otherInstanceRunning", otherInstanceHolds(ownInstanceKey()));
  writeService(w);
  // Detached before the list is written, so the list is final and nothing later adds to it.
  shownErrors = nullptr;
  w.beginList("failures");
  for (const std::wstring& failure : failures) w.item(failure);
  w.endList();
  // Both are needed: a usable runtime, and no failure reported during the run.
  bool ok = usable && failures.empty();
  w.flag("startWouldCreateTheVm", ok);
  writeStdout(w.finish());
  // The exit code gives the same verdict as startWouldCreateTheVm: 0 or 1.
  exitLauncher(ok ? 0 : 1);
}

}  // namespace wendle

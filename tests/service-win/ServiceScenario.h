// Service scenarios under Wine: a launcher copy installed as a service of a
// name of its own, driven through its own commands and through the Service
// Control Manager, with the diagnostic logs of its host and child (found by
// the service name in the user's temporary folder, where services log).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "payload/PayloadWriter.h"
#include "support/Scenario.h"

namespace wendle::test {

struct ServiceState {
  bool exists = false;
  DWORD error = 0;  // of the query, when the service could not be queried
  SERVICE_STATUS_PROCESS status{};
};

class ServiceScenario {
 public:
  // nameSuffix is appended to the generated name (for names with blanks).
  explicit ServiceScenario(const std::string& nameSuffix = std::string());
  // Stops and deletes the service (when still there) and removes its logs.
  ~ServiceScenario();

  // A name no other test (or earlier run) uses.
  const std::string& name() const { return name_; }
  std::wstring wideName() const { return std::wstring(name_.begin(), name_.end()); }
  Scenario& scenario() { return scenario_; }

  // The base payload with the service name; tests add keys before building.
  payload::Payload payload() const;
  // Builds the launcher at dir()\relative (folders created as needed); the
  // first one built is the one command() runs.
  std::wstring build(const payload::Payload& payload, const std::wstring& relative = L"svc.exe");
  // Builds the launcher with a runtime beside it, "jre", whose jvm.dll is the
  // stand-in driven by the lines of its standin.txt (see ServiceStandin.cpp).
  std::wstring buildWithRuntime(payload::Payload payload, const std::vector<std::string>& standinLines,
                                const std::wstring& relative = L"svc.exe");
  // Replaces the stand-in's lines; the next start of the application reads them.
  bool writeStandin(const std::vector<std::string>& lines) const;
  // The process id of the last record line "<what> <pid>" ("process",
  // "grandchild"), or 0.
  int recordedProcess(const std::string& what) const;
  // The stand-in's record lines so far.
  std::vector<std::string> record() const;
  bool recordHas(const std::string& line) const;
  // Polls until the record has the line; false after timeoutMs.
  bool waitForRecord(const std::string& line, DWORD timeoutMs = 30000) const;

  // Runs the launcher (the first built, or exe) with the command text; its
  // own log stays in the scenario. Line ends are C runtime text mode: CR LF
  // is turned back into LF.
  // input, when given, is what the command reads on its standard input.
  RunResult command(const std::wstring& arguments, const std::wstring& exe = std::wstring(),
                    const std::optional<std::string>& input = std::nullopt);

  // Whether command() runs write their own log (on by default).
  void setCommandLog(bool on) { commandLog_ = on; }
  // Removes the host and child logs written so far.
  void removeServiceLogs() const;

  ServiceState query() const;
  // Polls until the state is reached; false after timeoutMs.
  bool waitForState(DWORD state, DWORD timeoutMs = 30000) const;
  // Polls until the service is gone (1060); false after timeoutMs.
  bool waitUntilGone(DWORD timeoutMs = 30000) const;
  // StartServiceA with the arguments; returns the last error (0 on success).
  DWORD start(const std::vector<std::string>& arguments = {});
  // ControlService; returns the last error (0 on success).
  DWORD control(DWORD code, SERVICE_STATUS* status = nullptr);

  // The log of the service host (the one naming this service), or empty.
  std::wstring hostLog() const;
  // The log of the service child (the one whose command line carries the marker and this name).
  std::wstring childLog() const;
  // Waits until the host log has the line; false after timeoutMs.
  bool waitForHostLine(const std::wstring& line, DWORD timeoutMs = 30000) const;

  // Stops (through the manager), deletes and waits until the service is gone.
  bool remove();

 private:
  std::vector<std::wstring> ownLogs() const;

  Scenario scenario_;
  std::string name_;
  std::wstring exe_;
  std::wstring runtimeDir_;
  bool commandLog_ = true;
};

// How many running processes have this executable name.
int processesNamed(const wchar_t* exeName);

// True while the service's host process runs.
bool hostAlive(const ServiceState& s);
// A configuration record of the named service as the manager reports it:
// QueryServiceConfigW for level 0, else QueryServiceConfig2W of that level.
// Empty when the service cannot be opened or the query fails.
std::vector<unsigned char> configRecord(const std::string& name, DWORD level);

// Whether the process of that id runs; waits (up to timeoutMs) until it has ended.
bool processAlive(int pid);
bool waitForProcessEnd(int pid, DWORD timeoutMs = 10000);
bool hasLine(const std::wstring& log, const std::wstring& line);
int countLines(const std::wstring& log, const std::wstring& line);

}  // namespace wendle::test

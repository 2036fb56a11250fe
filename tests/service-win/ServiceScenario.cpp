#include "ServiceScenario.h"

// after windows.h (from ServiceScenario.h), which it needs
#include <tlhelp32.h>

#include <atomic>
#include <cstdlib>

#include "base/ConfigKeys.h"
#include "base/win/Handles.h"

namespace wendle::test {
namespace {

// Shared by all scenarios in this process, so two scenarios made within the same tick still get
// distinct names.
std::atomic<int> serviceCounter{0};
constexpr DWORD kPollMs = 25;

#ifndef WENDLE_SERVICE_STANDIN_JVM
#error "WENDLE_SERVICE_STANDIN_JVM must name the service stand-in jvm.dll"
#endif

// The build tree's stand-in as Wine sees it (drive Z: is the root).
std::wstring standinJvmPath() {
  // Each narrow character is widened as is, so only plain ASCII paths convert correctly.
  std::string p = WENDLE_SERVICE_STANDIN_JVM;
  std::wstring w(p.begin(), p.end());
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  // A path that starts with a separator is a Unix absolute path, so it is put on drive Z:; for
  // example "/b/jvm.dll" becomes "Z:\b\jvm.dll".
  return w[0] == L'\\' ? L"Z:" + w : w;
}

std::wstring userTempDir() {
  wchar_t buf[MAX_PATH + 1];
  // The returned count excludes the terminator; if the call fails it is 0 and the result is empty.
  DWORD n = GetTempPathW(MAX_PATH, buf);
  std::wstring dir(buf, n);
  // The trailing backslash is dropped so callers can join names with L"\\".
  if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  return dir;
}

std::wstring readLog(const std::wstring& path) {
  std::string bytes = readFileBytes(path);
  // Drops a UTF-8 byte order mark so that the first line compares equal to plain text.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  return fromUtf8(bytes);
}

std::vector<std::wstring> splitLines(const std::wstring& log) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  // A final newline adds no empty line, but blank lines in between are kept; "a\r\n\nb\n" gives
  // {"a", "", "b"}.
  while (start < log.size()) {
    size_t end = log.find(L'\n', start);
    if (end == std::wstring::npos) end = log.size();
    std::wstring line = log.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Wine keeps a service whose host has ended reported as running, with the
// ended host's process id; such a service cannot be stopped, only deleted.
bool hostAlive(const ServiceState& s) {
  // A process id of 0 means the manager knows of no host process.
  if (!s.exists || s.status.dwProcessId == 0) return false;
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, s.status.dwProcessId));
  // A zero-timeout wait reports WAIT_TIMEOUT only while the process is still unsignaled, that is,
  // still running; if the process cannot be opened, the host counts as ended.
  return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

std::vector<unsigned char> configRecord(const std::string& name, DWORD level) {
  UniqueScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueScHandle service(manager ? OpenServiceA(manager.get(), name.c_str(), SERVICE_QUERY_CONFIG) : nullptr);
  // The buffer size is fixed and needed is never used, so a larger record makes the query fail and
  // gives an empty result. On success the whole buffer is returned, not just the bytes that were
  // needed.
  std::vector<unsigned char> buf(8192);
  DWORD needed = 0, size = static_cast<DWORD>(buf.size());
  BOOL ok = service && (level == 0 ? QueryServiceConfigW(service.get(),
                                                         reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buf.data()), size,
                                                         &needed)
                                   : QueryServiceConfig2W(service.get(), level, buf.data(), size, &needed));
  if (!ok) buf.clear();
  return buf;
}

bool processAlive(int pid) {
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

bool waitForProcessEnd(int pid, DWORD timeoutMs) {
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  // A process that cannot be opened is treated as already ended.
  return !process || WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0;
}

int processesNamed(const wchar_t* name) {
  int n = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // -1 keeps a snapshot failure apart from zero matches.
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    n += _wcsicmp(entry.szExeFile, name) == 0;
  CloseHandle(snapshot);
  return n;
}

bool hasLine(const std::wstring& log, const std::wstring& line) {
  return countLines(log, line) > 0;
}

int countLines(const std::wstring& log, const std::wstring& line) {
  int n = 0;
  // Whole lines must match exactly; a line that only contains the text does not count.
  for (const auto& l : splitLines(log)) n += l == line;
  return n;
}

// The name is built as pid, "x", tick modulo 100000, "n", counter, "z", suffix. For example, pid
// 32 at tick 1234567 as the first scenario gives "WendleSvc32x34567n0z". The pid keeps concurrent
// test processes apart, and the tick keeps reruns that reuse a pid apart.
ServiceScenario::ServiceScenario(const std::string& nameSuffix)
    : name_("WendleSvc" + std::to_string(GetCurrentProcessId()) + "x" + std::to_string(GetTickCount() % 100000) + "n" +
            std::to_string(serviceCounter++) + "z" + nameSuffix) {}

ServiceScenario::~ServiceScenario() {
  // Runs before the logs are deleted, so the service is already stopped when its logs go.
  remove();
  removeServiceLogs();
}

void ServiceScenario::removeServiceLogs() const {
  for (const auto& log : ownLogs()) DeleteFileW(log.c_str());
}

payload::Payload ServiceScenario::payload() const {
  payload::Payload p = basePayload();
  // Only overwrites an existing service-name entry; if the base payload has none, nothing is
  // added.
  for (auto& [key, value] : p.settings)
    if (key == keys::kServiceName) value = name_;
  return p;
}

std::wstring ServiceScenario::build(const payload::Payload& payload, const std::wstring& relative) {
  // Creates each parent prefix in order, so "a\b\svc.exe" creates "a" and then "a\b". Failures
  // such as a folder that already exists are ignored.
  for (size_t slash = relative.find(L'\\'); slash != std::wstring::npos; slash = relative.find(L'\\', slash + 1))
    CreateDirectoryW(scenario_.path(relative.substr(0, slash)).c_str(), nullptr);
  // Built under a plain name and moved into place: the payload writer takes
  // narrow paths, which cannot carry every folder name.
  std::wstring built = scenario_.buildLauncher(payload, L"building.exe");
  std::wstring exe = scenario_.path(relative);
  // An empty result tells the caller that the build or the move failed.
  if (built.empty() || !MoveFileExW(built.c_str(), exe.c_str(), MOVEFILE_REPLACE_EXISTING)) return std::wstring();
  // Only the first successful build becomes command()'s default executable.
  if (exe_.empty()) exe_ = exe;
  return exe;
}

std::wstring ServiceScenario::buildWithRuntime(payload::Payload payload, const std::vector<std::string>& standinLines,
                                               const std::wstring& relative) {
  payload.settings.push_back({keys::kJvmLocations, "Ajre"});
  std::wstring exe = build(payload, relative);
  std::wstring dir = exe.substr(0, exe.find_last_of(L'\\'));
  for (const wchar_t* sub : {L"\\jre", L"\\jre\\bin", L"\\jre\\bin\\server"})
    CreateDirectoryW((dir + sub).c_str(), nullptr);
  runtimeDir_ = dir + L"\\jre\\bin\\server";
  // The file holds text, not a program.
  writeFileBytes(dir + L"\\jre\\bin\\java.exe", "not a program");
  std::wstring standin = standinJvmPath();
  std::wstring sleeper = standin.substr(0, standin.find_last_of(L'\\')) + L"\\sleeper.exe";
  if (!CopyFileW(standin.c_str(), (runtimeDir_ + L"\\jvm.dll").c_str(), FALSE) ||
      !CopyFileW(sleeper.c_str(), (runtimeDir_ + L"\\sleeper.exe").c_str(), FALSE) || !writeStandin(standinLines))
    return std::wstring();
  return exe;
}

bool ServiceScenario::writeStandin(const std::vector<std::string>& lines) const {
  std::string config;
  for (const auto& line : lines) config += line + "\n";
  return writeFileBytes(runtimeDir_ + L"\\standin.txt", config);
}

int ServiceScenario::recordedProcess(const std::string& what) const {
  int pid = 0;
  for (const auto& l : record())
    if (l.rfind(what + " ", 0) == 0) pid = std::atoi(l.c_str() + what.size() + 1);
  return pid;
}

std::vector<std::string> ServiceScenario::record() const {
  std::vector<std::string> lines;
  std::string bytes = readFileBytes(runtimeDir_ + L"\\standin-record.txt");
  size_t start = 0;
  // Unlike splitLines, CR characters are kept in the lines.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool ServiceScenario::recordHas(const std::string& line) const {
  for (const auto& l : record())
    if (l == line) return true;
  return false;
}

bool ServiceScenario::waitForRecord(const std::string& line, DWORD timeoutMs) const {
  DWORD begin = GetTickCount();
  for (;;) {
    if (recordHas(line)) return true;
    // Unsigned subtraction stays correct across a GetTickCount wrap. The check always runs once
    // before the deadline is tested, even with a timeout of 0.
    if (GetTickCount() - begin > timeoutMs) return false;
    Sleep(kPollMs);
  }
}

RunResult ServiceScenario::command(const std::wstring& arguments, const std::wstring& exe,
                                   const std::optional<std::string>& input) {
  RunOptions options;
  options.input = input;
  options.log = commandLog_;
  options.timeoutMs = 120000;  // a stop command may wait the service's 50 s wait hint
  RunResult r = scenario_.run(exe.empty() ? exe_ : exe, arguments, options);
  std::string out;
  // A CR is dropped only when an LF follows it, so "a\r\nb\r" becomes "a\nb\r".
  for (size_t i = 0; i < r.out.size(); ++i)
    if (!(r.out[i] == '\r' && i + 1 < r.out.size() && r.out[i + 1] == '\n')) out += r.out[i];
  r.out = out;
  return r;
}

ServiceState ServiceScenario::query() const {
  ServiceState state;
  UniqueScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueScHandle service(manager ? OpenServiceA(manager.get(), name_.c_str(), SERVICE_QUERY_STATUS) : nullptr);
  if (!service) {
    // Holds the error from opening the manager or the service, such as
    // ERROR_SERVICE_DOES_NOT_EXIST.
    state.error = GetLastError();
    return state;
  }
  DWORD needed = 0;
  // The extended form fills dwProcessId, which hostAlive relies on.
  if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&state.status),
                            sizeof(state.status), &needed)) {
    state.error = GetLastError();
    return state;
  }
  state.exists = true;
  return state;
}

bool ServiceScenario::waitForState(DWORD wanted, DWORD timeoutMs) const {
  DWORD begin = GetTickCount();
  for (;;) {
    ServiceState s = query();
    if (s.exists && s.status.dwCurrentState == wanted) return true;
    if (GetTickCount() - begin > timeoutMs) return false;
    Sleep(kPollMs);
  }
}

bool ServiceScenario::waitUntilGone(DWORD timeoutMs) const {
  DWORD begin = GetTickCount();
  for (;;) {
    ServiceState s = query();
    // Only the does-not-exist error counts as gone; an access failure or a manager failure keeps
    // polling.
    if (!s.exists && s.error == ERROR_SERVICE_DOES_NOT_EXIST) return true;
    if (GetTickCount() - begin > timeoutMs) return false;
    Sleep(kPollMs);
  }
}

DWORD ServiceScenario::start(const std::vector<std::string>& arguments) {
  UniqueScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueScHandle service(manager ? OpenServiceA(manager.get(), name_.c_str(), SERVICE_START) : nullptr);
  if (!service) return GetLastError();
  std::vector<const char*> argv;
  for (const auto& a : arguments) argv.push_back(a.c_str());
  // With no arguments a null vector is passed instead of an empty array.
  if (!StartServiceA(service.get(), static_cast<DWORD>(argv.size()), argv.empty() ? nullptr : argv.data()))
    return GetLastError();
  return 0;
}

DWORD ServiceScenario::control(DWORD code, SERVICE_STATUS* status) {
  UniqueScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueScHandle service(
      manager ? OpenServiceA(manager.get(), name_.c_str(), SERVICE_STOP | SERVICE_INTERROGATE | SERVICE_QUERY_STATUS)
              : nullptr);
  if (!service) return GetLastError();
  SERVICE_STATUS ignored{};
  // ControlService needs a status buffer, so a local one is used when the caller passes none.
  if (!ControlService(service.get(), code, status ? status : &ignored)) return GetLastError();
  return 0;
}

bool ServiceScenario::remove() {
  ServiceState s = query();
  // An absent service counts as removed only when the error says it does not exist.
  if (!s.exists) return s.error == ERROR_SERVICE_DOES_NOT_EXIST;
  // A stop is sent only to a live host, since a service whose host has ended cannot be stopped.
  // The results of stopping are ignored, and deletion is tried either way.
  if (s.status.dwCurrentState != SERVICE_STOPPED && hostAlive(s)) {
    control(SERVICE_CONTROL_STOP);
    waitForState(SERVICE_STOPPED, 20000);
  }
  UniqueScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  UniqueScHandle service(manager ? OpenServiceA(manager.get(), name_.c_str(), DELETE) : nullptr);
  if (service) DeleteService(service.get());
  // A service marked for deletion stays in the manager until every handle to it is closed, so this
  // handle is closed before waiting.
  service.reset();
  return waitUntilGone(20000);
}

std::vector<std::wstring> ServiceScenario::ownLogs() const {
  std::vector<std::wstring> logs;
  std::wstring dir = userTempDir();
  std::wstring nameW = wideName();
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((dir + L"\\sdx_nlog_*.log").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return logs;
  do {
    std::wstring path = dir + L"\\" + data.cFileName;
    std::wstring log = readLog(path);
    // A log belongs to this service if it names the service as a host, or if it carries the
    // restart marker and mentions the name anywhere.
    if (log.find(L"service name is '" + nameW + L"'") != std::wstring::npos ||
        (log.find(L"__sdx_restart") != std::wstring::npos && log.find(nameW) != std::wstring::npos))
      logs.push_back(path);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return logs;
}

std::wstring ServiceScenario::hostLog() const {
  for (const auto& path : ownLogs()) {
    std::wstring log = readLog(path);
    // Returns the first matching host log that the directory scan finds.
    if (log.find(L"service name is '" + wideName() + L"'") != std::wstring::npos) return log;
  }
  return std::wstring();
}

std::wstring ServiceScenario::childLog() const {
  for (const auto& path : ownLogs()) {
    std::wstring log = readLog(path);
    // Every log from ownLogs already mentions the name, so the child log is one with the marker
    // but no host phrase.
    if (log.find(L"service name is '") == std::wstring::npos && log.find(L"__sdx_restart") != std::wstring::npos)
      return log;
  }
  return std::wstring();
}

bool ServiceScenario::waitForHostLine(const std::wstring& line, DWORD timeoutMs) const {
  DWORD begin = GetTickCount();
  for (;;) {
    // Each poll rescans the folder and rereads every matching log.
    if (hasLine(hostLog(), line)) return true;
    if (GetTickCount() - begin > timeoutMs) return false;
    Sleep(kPollMs);
  }
}

}  // namespace wendle::test

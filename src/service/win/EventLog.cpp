/*
 * Ties the Application event-log source named after serviceName to this executable and writes
 * error entries through it. registerEventSource creates or reuses the source key under
 * HKEY_LOCAL_MACHINE and writes the message file and the supported entry types. removeEventSource
 * deletes that key. Both touch an existing key only when its EventMessageFile resolves to this
 * module. reportFailuresUnder sets the process-wide failureSource and failureReporter, so later
 * failures go through writeEventLogEntry. Every registry or event-log failure is logged and
 * otherwise ignored.
 */
#include "service/win/EventLog.h"

#include <windows.h>

#include "base/Errors.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "base/win/Handles.h"
#include "fs/Paths.h"

namespace wendle {
namespace {

// serviceName is appended to this path, so each service name has its own key under Application.
constexpr const char* kSourcesKey = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";
constexpr const char* kMessageFileValue = "EventMessageFile";
// The message table's one message (launcher/win/EventMessages.mc): "%1".
constexpr DWORD kEventTextId = 1;

// Whether the source key names this executable as its message file.
bool sourceNamesThisExecutable(HKEY key) {
  // The first query passes no buffer and only learns the value's type and its size in bytes; a
  // value of any other type than a string is taken as not naming this executable.
  DWORD type = 0, size = 0;
  LONG rc = RegQueryValueExA(key, kMessageFileValue, nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  std::string value(size, '\0');
  rc = RegQueryValueExA(key, kMessageFileValue, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
  if (rc != ERROR_SUCCESS) return false;
  // After the second query size is the number of bytes written, which may include a terminating
  // null; cutting at the first null leaves just the path, whether or not the value was stored with
  // one.
  value.resize(size);
  size_t end = value.find('\0');
  if (end != std::string::npos) value.resize(end);
  return namesThisExecutable(value);
}

}  // namespace

bool namesThisExecutable(const std::string& path) {
  std::wstring named = longPathName(toWide(path));
  std::wstring own = longPathName(moduleFileNameW());
  return CompareStringOrdinal(named.c_str(), static_cast<int>(named.size()), own.c_str(), static_cast<int>(own.size()),
                              TRUE) == CSTR_EQUAL;
}

void registerEventSource() {
  std::string path = kSourcesKey + serviceName;
  HKEY raw = nullptr;
  DWORD disposition = 0;
  // KEY_QUERY_VALUE lets an existing key be inspected before anything is written to it;
  // disposition tells a key made just now from one that was already there.
  LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            nullptr, &raw, &disposition);
  if (rc != ERROR_SUCCESS) {
    logMessage("event source %S not registered (%d)", serviceName.c_str(), static_cast<int>(rc));
    return;
  }
  UniqueHkey key(raw);
  // A key created by this call is written without a check; one that already existed is overwritten
  // only when its message file names this executable.
  if (disposition == REG_OPENED_EXISTING_KEY && !sourceNamesThisExecutable(key.get())) {
    logMessage("event source %S belongs to another program", serviceName.c_str());
    return;
  }
  const std::string& file = getModulePath();
  DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
  // The length counts the terminating null, and TypesSupported is written only after the message
  // file succeeded, so rc holds the first failure.
  rc = RegSetValueExA(key.get(), kMessageFileValue, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                      static_cast<DWORD>(file.size() + 1));
  if (rc == ERROR_SUCCESS)
    rc = RegSetValueExA(key.get(), "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                        sizeof(types));
  if (rc != ERROR_SUCCESS) logMessage("event source %S not written (%d)", serviceName.c_str(), static_cast<int>(rc));
}

void removeEventSource() {
  std::string path = kSourcesKey + serviceName;
  HKEY raw = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &raw);
  if (rc != ERROR_SUCCESS) return;  // none registered
  UniqueHkey key(raw);
  if (!sourceNamesThisExecutable(key.get())) {
    logMessage("event source %S belongs to another program", serviceName.c_str());
    return;
  }
  // The open handle is released first; the key is then deleted by its path, not through that
  // handle.
  key.reset();
  rc = RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
  if (rc != ERROR_SUCCESS) logMessage("event source %S not removed (%d)", serviceName.c_str(), static_cast<int>(rc));
}

void reportFailuresUnder(const std::wstring& source) {
  // These process-wide values are assigned without a lock, which is why the header asks for this
  // call before any thread of its own that could report.
  failureSource = source;
  failureReporter = writeEventLogEntry;
}

void writeEventLogEntry(const std::wstring& source, const std::wstring& text) {
  // The log line shows what went to the event log, also where it cannot be read back.
  logMessage("event log entry under %s: %s", source.c_str(), text.c_str());
  // GetLastError is read right after each call, before logMessage can change it.
  UniqueEventSource log(RegisterEventSourceW(nullptr, source.c_str()));
  DWORD err = GetLastError();
  if (!log) {
    logMessage("RegisterEventSource failed (%d)", static_cast<int>(err));
    return;
  }
  const wchar_t* strings[] = {text.c_str()};
  // kEventTextId picks the message whose text is only its first insertion, so the one string
  // becomes the whole description; no category, no user SID and no binary data.
  BOOL written = ReportEventW(log.get(), EVENTLOG_ERROR_TYPE, 0, kEventTextId, nullptr, 1, 0, strings, nullptr);
  err = GetLastError();
  if (!written) logMessage("ReportEvent failed (%d)", static_cast<int>(err));
}

}  // namespace wendle

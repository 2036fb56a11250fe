#include "service/win/ServiceControl.h"

#include <string>
#include <utility>

#include "base/Format.h"
#include "base/Log.h"
#include "service/win/ServiceControl.h"

namespace wendle {
namespace {
constexpr DWORD kServiceTypeWin32 = SERVICE_WIN32;  // own-process and share-process bits: 0x30
constexpr DWORD kWaitHintMs = 50000;
}  // namespace

HostControl::HostControl(Reporter reporter) : reporter_(reporter) {
  InitializeCriticalSection(&lock_);
  status_.dwServiceType = kServiceTypeWin32;
  status_.dwCurrentState = SERVICE_RUNNING;
  status_.dwControlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN;
  status_.dwWin32ExitCode = 0;
  status_.dwServiceSpecificExitCode = 0;
  status_.dwCheckPoint = 0;
  status_.dwWaitHint = kWaitHintMs;
}

HostControl::~HostControl() {
  DeleteCriticalSection(&lock_);
}

void HostControl::setStatusHandle(SERVICE_STATUS_HANDLE handle) {
  EnterCriticalSection(&lock_);
  statusHandle_ = handle;
  LeaveCriticalSection(&lock_);
}

SERVICE_STATUS HostControl::status() {
  EnterCriticalSection(&lock_);
  SERVICE_STATUS copy = status_;
  LeaveCriticalSection(&lock_);
  return copy;
}

// The one place that hands the record to the manager, always under the lock
// that decided it, so the manager receives the reports in the order they were
// decided. Safe: the manager holds no lock of its own while it delivers a
// control, so a handler waiting here does not hold up this report.
bool HostControl::reportLocked(const wchar_t* failureFormat) {
  SERVICE_STATUS copy = status_;
  BOOL ok = reporter_(statusHandle_, &copy);
  DWORD err = GetLastError();
  if (!ok) logMessage(failureFormat, static_cast<int>(err));
  return ok != FALSE;
}

bool HostControl::report(DWORD state, DWORD win32ExitCode, DWORD specificExitCode, const wchar_t* failureFormat) {
  EnterCriticalSection(&lock_);
  status_.dwCurrentState = state;
  status_.dwWin32ExitCode = win32ExitCode;
  status_.dwServiceSpecificExitCode = specificExitCode;
  bool ok = reportLocked(failureFormat);
  LeaveCriticalSection(&lock_);
  return ok;
}

void HostControl::reportRunningUnlessStopping() {
  EnterCriticalSection(&lock_);
  bool stopping = stop_ != Stop::None || status_.dwCurrentState != SERVICE_RUNNING;
  if (!stopping) reportLocked(L"SetServiceStatus failed %d");
  LeaveCriticalSection(&lock_);
}

bool HostControl::attachChildInput(UniqueHandle writeEnd) {
  EnterCriticalSection(&lock_);
  bool accepted = stop_ == Stop::None;
  if (accepted) childInput_ = std::move(writeEnd);
  LeaveCriticalSection(&lock_);
  return accepted;  // a refused handle is closed here, by writeEnd
}

bool HostControl::stopRequested() {
  EnterCriticalSection(&lock_);
  bool requested = stop_ != Stop::None;
  LeaveCriticalSection(&lock_);
  return requested;
}

void HostControl::acceptPreShutdown() {
  EnterCriticalSection(&lock_);
  status_.dwControlsAccepted |= SERVICE_ACCEPT_PRESHUTDOWN;
  LeaveCriticalSection(&lock_);
}

void HostControl::reportStopProgress(DWORD waitHintMs) {
  EnterCriticalSection(&lock_);
  if (status_.dwCurrentState == SERVICE_STOP_PENDING) {
    ++status_.dwCheckPoint;
    status_.dwWaitHint = waitHintMs;
    reportLocked(L"SetServiceStatus failed %d");
  }
  LeaveCriticalSection(&lock_);
}

void HostControl::handleControl(DWORD control) {
  logMessage("control handler request %d", static_cast<int>(control));
  const wchar_t* failureFormat = L"SetServiceStatus 3 failed %d";
  EnterCriticalSection(&lock_);
  // Pre-shutdown is a stop only where it was accepted (with a stop budget).
  if (control == SERVICE_CONTROL_PRESHUTDOWN && (status_.dwControlsAccepted & SERVICE_ACCEPT_PRESHUTDOWN))
    control = SERVICE_CONTROL_STOP;
  bool stop = control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN;
  // Once stopped is reported the record is final: a late request neither
  // reports over it nor writes to a child that has gone.
  bool stopped = status_.dwCurrentState == SERVICE_STOPPED;
  if (!stopped) {
    if (control == SERVICE_CONTROL_STOP) {
      status_.dwCurrentState = SERVICE_STOP_PENDING;
      failureFormat = L"SetServiceStatus 2 failed %d";
    } else if (control == SERVICE_CONTROL_SHUTDOWN) {
      ++status_.dwCheckPoint;
      status_.dwCurrentState = SERVICE_STOP_PENDING;
      failureFormat = L"SetServiceStatus 1 failed %d";
    }
    if (stop && stop_ == Stop::None) stop_ = Stop::Requested;
    reportLocked(failureFormat);
  }
  LeaveCriticalSection(&lock_);
  if (stopped) {
    logMessage("service already stopped");
    return;
  }
  if (stop) sendShutdown(0);
}

void HostControl::sendShutdown(int code) {
  logMessage("sending shutdown1 %d", code);
  EnterCriticalSection(&lock_);
  bool again = stop_ == Stop::LineSent;
  stop_ = Stop::LineSent;
  UniqueHandle input = std::move(childInput_);
  LeaveCriticalSection(&lock_);
  if (again) {
    logMessage("shutdown already sent");
    return;
  }
  if (!input) {
    logMessage("no child input yet: the child will not be started");
    return;
  }
  std::string line = formatA("%d\n", code);
  DWORD written = 0;
  BOOL ok = WriteFile(input.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  DWORD err = GetLastError();
  if (!ok) {
    logMessage("sending shutdown failed");
    logMessage("error code %d", static_cast<int>(err));
  }
  input.reset();  // the child sees the end of its input
  logMessage("shutdown sent");
}

HostControl& hostControl() {
  static HostControl* control = new HostControl();  // used until the process ends
  return *control;
}

DWORD WINAPI serviceControlHandler(DWORD control, DWORD, LPVOID, LPVOID) {
  hostControl().handleControl(control);
  return NO_ERROR;
}

// Logging is all it does: the event counts as handled, so the default
// handler, which would end the process, does not run.
BOOL WINAPI consoleControlHandler(DWORD) {
  logMessage("ConsoleCtrlHandler event");
  return TRUE;
}

}  // namespace wendle

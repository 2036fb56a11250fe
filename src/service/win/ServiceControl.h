// The service host's control state and the path of a stop request: the
// Service Control Manager calls serviceControlHandler on the dispatcher's
// thread, which reports the stop as pending and writes the stop line "0\n"
// into the child's standard input, then closes it.
//
// The handler and serviceMain's thread share the status record, the write
// end of the child's input and the stop request; one critical section guards
// them. The record has one owner: every report is decided and handed to the
// manager under that lock, so reports arrive in the order they were decided
// (never stopped before stop-pending, never running after it). One exchange
// under the lock decides who uses the write end: the stop line is written at
// most once, never to a closed handle, and a stop that comes before the
// child's input exists keeps the child from being started.
#pragma once

#include <windows.h>

#include "base/win/Handles.h"

namespace wendle {

// The service child's console control handler: answers every event as handled.
BOOL WINAPI consoleControlHandler(DWORD event);

class HostControl {
 public:
  // How a status is reported: SetServiceStatus, or a recorder in tests.
  using Reporter = BOOL(WINAPI*)(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS);

  // The record starts as the host first reports it: type 0x30, running,
  // accepting stop and shutdown, exit codes 0, check point 0, wait hint 50000.
  explicit HostControl(Reporter reporter = SetServiceStatus);
  ~HostControl();
  HostControl(const HostControl&) = delete;
  HostControl& operator=(const HostControl&) = delete;

  void setStatusHandle(SERVICE_STATUS_HANDLE handle);
  SERVICE_STATUS status();

  // Sets the state and exit codes and reports the record; on failure logs
  // failureFormat with the error code. Returns whether the report went through.
  bool report(DWORD state, DWORD win32ExitCode, DWORD specificExitCode, const wchar_t* failureFormat);
  // Reports running again, unless a stop request has come meanwhile (or the
  // record has left the running state).
  void reportRunningUnlessStopping();

  // Hands over the write end of the child's input. False (and the handle is
  // closed) when a stop request came first: the child must then not be started.
  bool attachChildInput(UniqueHandle writeEnd);
  // True once a stop or shutdown request has come.
  bool stopRequested();

  // With a stop budget the pre-shutdown notification is accepted and handled
  // as a stop. Called before the first report.
  void acceptPreShutdown();
  // While the stop is pending: raises the check point and reports the record
  // with the wait hint.
  void reportStopProgress(DWORD waitHintMs);

  // The handler's work for one control code.
  void handleControl(DWORD control);
  // Writes "<code>\n" into the child's input and closes it, once; a second
  // call, or a call before the input exists, writes and closes nothing.
  void sendShutdown(int code);

 private:
  // Reports the record as it stands; the caller holds the lock.
  bool reportLocked(const wchar_t* failureFormat);

  Reporter reporter_;
  CRITICAL_SECTION lock_;
  SERVICE_STATUS status_{};
  SERVICE_STATUS_HANDLE statusHandle_ = nullptr;
  UniqueHandle childInput_;
  // The one record of the stop decision: none yet; requested (a child not yet
  // started must not be, the stop line is due); the stop line handed over
  // (written, or not writable): nothing is ever written again.
  enum class Stop { None, Requested, LineSent };
  Stop stop_ = Stop::None;
};

// The host process's one instance; lives until the process ends.
HostControl& hostControl();

// The LPHANDLER_FUNCTION_EX registered by serviceMain: the extended form
// receives the pre-shutdown notification too.
DWORD WINAPI serviceControlHandler(DWORD control, DWORD eventType, LPVOID eventData, LPVOID context);

}  // namespace wendle

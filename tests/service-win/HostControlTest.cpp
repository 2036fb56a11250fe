// The host's handlers called directly, with real pipes standing for the
// child's input: the stop line, the shutdown and interrogate branches (Wine
// never delivers a shutdown), repeated and early stop requests, the order in
// which racing reports reach the manager, the console handler, the output
// drain and the child's creation flags.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/win/Handles.h"
#include "service/win/ServiceControl.h"
#include "service/win/ServiceHost.h"
#include "support/LogCapture.h"

namespace wendle::test {
namespace {

std::vector<SERVICE_STATUS> reported;
BOOL reportResult = TRUE;

BOOL WINAPI recordStatus(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS status) {
  reported.push_back(*status);
  if (!reportResult) SetLastError(ERROR_INVALID_HANDLE);
  return reportResult;
}

// The child's side of its input pipe: everything written until the write end
// is closed, and whether the end of input was seen.
struct ChildInput {
  UniqueHandle read, write;
  ChildInput() {
    HANDLE r = nullptr, w = nullptr;
    if (CreatePipe(&r, &w, nullptr, 0)) {
      read.reset(r);
      write.reset(w);
    }
  }
  // Reads until the end of input; false when the pipe is still open after what is buffered.
  bool readToEnd(std::string& bytes) {
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(read.get(), nullptr, 0, nullptr, &available, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE;
      if (available == 0) return false;  // open, nothing more written
      char buf[64];
      DWORD got = 0;
      if (!ReadFile(read.get(), buf, sizeof buf, &got, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE;
      bytes.append(buf, got);
    }
  }
};

class HostHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    reported.clear();
    reportResult = TRUE;
  }
  LogCapture log_;
  HostControl control_{recordStatus};
};

TEST_F(HostHandler, StartsAsTheHostFirstReports) {
  SERVICE_STATUS s = control_.status();
  EXPECT_EQ(s.dwServiceType, 0x30u);
  EXPECT_EQ(s.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(s.dwControlsAccepted, 5u);
  EXPECT_EQ(s.dwCheckPoint, 0u);
  EXPECT_EQ(s.dwWaitHint, 50000u);
}

// Stop and shutdown both report stop-pending and send the stop line; only the
// shutdown raises the check point.
TEST_F(HostHandler, StopAndShutdownSendTheStopLineAndEndTheInput) {
  struct Case {
    DWORD control;
    DWORD checkPoint;
    const wchar_t* failureLine;
  } cases[] = {{SERVICE_CONTROL_STOP, 0, L"SetServiceStatus 2 failed 6"},
               {SERVICE_CONTROL_SHUTDOWN, 1, L"SetServiceStatus 1 failed 6"}};
  for (const Case& c : cases) {
    HostControl control(recordStatus);
    reported.clear();
    log_.lines.clear();
    reportResult = FALSE;
    ChildInput child;
    ASSERT_TRUE(control.attachChildInput(std::move(child.write)));
    control.handleControl(c.control);
    ASSERT_EQ(reported.size(), 1u) << c.control;
    EXPECT_EQ(reported[0].dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_EQ(reported[0].dwCheckPoint, c.checkPoint);
    EXPECT_EQ(reported[0].dwWaitHint, 50000u);
    std::string bytes;
    EXPECT_TRUE(child.readToEnd(bytes)) << "the write end must be closed";
    EXPECT_EQ(bytes, "0\n");
    EXPECT_TRUE(control.stopRequested());
    EXPECT_TRUE(log_.contains(L"control handler request " + std::to_wstring(c.control)));
    EXPECT_TRUE(log_.contains(c.failureLine));
    EXPECT_TRUE(log_.contains(L"sending shutdown1 0"));
    EXPECT_TRUE(log_.contains(L"shutdown sent"));
  }
}

TEST_F(HostHandler, InterrogateReportsTheRecordUnchanged) {
  ChildInput child;
  ASSERT_TRUE(control_.attachChildInput(std::move(child.write)));
  control_.handleControl(SERVICE_CONTROL_SHUTDOWN);
  reported.clear();
  reportResult = FALSE;
  control_.handleControl(SERVICE_CONTROL_INTERROGATE);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
  EXPECT_EQ(reported[0].dwCheckPoint, 1u);
  EXPECT_TRUE(log_.contains(L"control handler request 4"));
  EXPECT_TRUE(log_.contains(L"SetServiceStatus 3 failed 6"));

  HostControl fresh(recordStatus);
  reported.clear();
  fresh.handleControl(SERVICE_CONTROL_INTERROGATE);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_FALSE(fresh.stopRequested());
}

// A shutdown after a stop writes nothing more and closes nothing: a pipe
// created after the first request (which may reuse the closed handle's
// value) stays open and empty.
TEST_F(HostHandler, ASecondRequestTouchesNoHandle) {
  ChildInput child;
  ASSERT_TRUE(control_.attachChildInput(std::move(child.write)));
  control_.handleControl(SERVICE_CONTROL_STOP);
  ChildInput other;
  control_.handleControl(SERVICE_CONTROL_SHUTDOWN);
  control_.sendShutdown(0);

  std::string bytes;
  EXPECT_TRUE(child.readToEnd(bytes));
  EXPECT_EQ(bytes, "0\n");
  std::string otherBytes;
  EXPECT_FALSE(other.readToEnd(otherBytes)) << "the second pipe must stay open";
  EXPECT_EQ(otherBytes, "");
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(other.write.get(), &flags));
  int sends = 0, sent = 0;
  for (const auto& l : log_.lines) {
    sends += l == L"sending shutdown1 0";
    sent += l == L"shutdown sent";
  }
  EXPECT_EQ(sends, 3);
  EXPECT_EQ(sent, 1);
  EXPECT_TRUE(log_.contains(L"shutdown already sent"));
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1].dwCheckPoint, 1u);
}

// A stop before the child's input exists is kept: the input is refused (and
// closed) so the host does not start the child, and nothing is written.
TEST_F(HostHandler, AStopBeforeThePipesExistKeepsTheChildFromStarting) {
  control_.handleControl(SERVICE_CONTROL_STOP);
  EXPECT_TRUE(log_.contains(L"no child input yet: the child will not be started"));
  ChildInput child;
  EXPECT_FALSE(control_.attachChildInput(std::move(child.write)));
  std::string bytes;
  EXPECT_TRUE(child.readToEnd(bytes)) << "the refused write end must be closed";
  EXPECT_EQ(bytes, "");
  // A later request still finds nothing to write to.
  control_.handleControl(SERVICE_CONTROL_STOP);
  EXPECT_TRUE(log_.contains(L"shutdown already sent"));
  EXPECT_FALSE(log_.contains(L"shutdown sent"));
}

// The stop line into a child that has already gone: the failed write is
// logged with its code and the handle is still released.
TEST_F(HostHandler, AStopLineToAClosedChildIsLogged) {
  ChildInput child;
  ASSERT_TRUE(control_.attachChildInput(std::move(child.write)));
  child.read.reset();
  control_.handleControl(SERVICE_CONTROL_STOP);
  EXPECT_TRUE(log_.contains(L"sending shutdown failed"));
  EXPECT_TRUE(log_.contains(L"error code 232"));
  EXPECT_TRUE(log_.contains(L"shutdown sent"));
}

// Running is not reported again once a stop was requested.
TEST_F(HostHandler, RunningIsNotReportedOverAStop) {
  control_.reportRunningUnlessStopping();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  control_.handleControl(SERVICE_CONTROL_STOP);
  reported.clear();
  control_.reportRunningUnlessStopping();
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(control_.status().dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
}

TEST_F(HostHandler, StoppedReportsCarryTheExitCodes) {
  EXPECT_TRUE(control_.report(SERVICE_STOPPED, 1066, 5000, L"failed %d"));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(reported[0].dwWin32ExitCode, 1066u);
  EXPECT_EQ(reported[0].dwServiceSpecificExitCode, 5000u);
}

// A request after stopped was reported changes and reports nothing, and
// writes nothing to the child that has gone.
TEST_F(HostHandler, ARequestAfterStoppedLeavesTheRecord) {
  ChildInput child;
  ASSERT_TRUE(control_.attachChildInput(std::move(child.write)));
  control_.report(SERVICE_STOPPED, 0, 0, L"failed %d");
  reported.clear();
  for (DWORD c : {SERVICE_CONTROL_STOP, SERVICE_CONTROL_SHUTDOWN, SERVICE_CONTROL_INTERROGATE})
    control_.handleControl(c);
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(control_.status().dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(control_.status().dwCheckPoint, 0u);
  std::string bytes;
  EXPECT_FALSE(child.readToEnd(bytes)) << "nothing may write to or close the child's input";
  EXPECT_EQ(bytes, "");
}

// Two reports racing from serviceMain's thread and the handler's. The first
// is held inside the manager's call until the second has returned, or for
// half a second when the second has to wait for it: the manager must receive
// them in the order they were decided, whatever the scheduling.
struct RaceReports {
  static std::vector<DWORD> order;
  static HANDLE inFirstReport, secondDone;
  static DWORD heldState;
  static BOOL WINAPI report(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS status) {
    if (status->dwCurrentState == heldState && inFirstReport) {
      HANDLE entered = inFirstReport;
      inFirstReport = nullptr;  // only the first report of that state is held
      SetEvent(entered);
      WaitForSingleObject(secondDone, 500);
    }
    order.push_back(status->dwCurrentState);
    return TRUE;
  }
};
std::vector<DWORD> RaceReports::order;
HANDLE RaceReports::inFirstReport = nullptr;
HANDLE RaceReports::secondDone = nullptr;
DWORD RaceReports::heldState = 0;

TEST(HostReports, RacingReportsArriveInTheOrderDecided) {
  struct Case {
    const char* what;
    DWORD held;                          // the state whose report is held
    void (*first)(HostControl&);         // on a thread of its own
    void (*second)(HostControl&);        // once the first is inside the manager's call
    std::vector<DWORD> expected;
  } cases[] = {
      {"running again, then a stop", SERVICE_RUNNING, [](HostControl& c) { c.reportRunningUnlessStopping(); },
       [](HostControl& c) { c.handleControl(SERVICE_CONTROL_STOP); },
       {SERVICE_RUNNING, SERVICE_STOP_PENDING}},
      {"a stop, then the child's end", SERVICE_STOP_PENDING,
       [](HostControl& c) { c.handleControl(SERVICE_CONTROL_STOP); },
       [](HostControl& c) { c.report(SERVICE_STOPPED, 0, 0, L"failed %d"); },
       {SERVICE_STOP_PENDING, SERVICE_STOPPED}},
  };
  for (const Case& c : cases) {
    HostControl control(RaceReports::report);
    RaceReports::order.clear();
    RaceReports::heldState = c.held;
    UniqueHandle entered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    RaceReports::inFirstReport = entered.get();
    RaceReports::secondDone = done.get();
    struct Start {
      void (*run)(HostControl&);
      HostControl* control;
    } start{c.first, &control};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          auto* s = static_cast<Start*>(p);
          s->run(*s->control);
          return 0;
        },
        &start, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    UniqueHandle threadHandle(thread);
    ASSERT_EQ(WaitForSingleObject(entered.get(), 30000), WAIT_OBJECT_0) << c.what;
    c.second(control);
    SetEvent(done.get());
    ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0) << c.what;
    EXPECT_EQ(RaceReports::order, c.expected) << c.what;
  }
}

// The drain's loop through a stand-in for ReadFile: a read of 0 bytes (what
// follows a zero-length write on Windows) does not end it; only a failed read does.
struct ScriptedReads {
  static std::vector<int> script;  // bytes per read; -1 fails
  static size_t calls;
  static BOOL WINAPI read(HANDLE, LPVOID, DWORD, LPDWORD got, LPOVERLAPPED) {
    int step = calls < script.size() ? script[calls] : -1;
    ++calls;
    *got = step < 0 ? 0 : static_cast<DWORD>(step);
    if (step < 0) SetLastError(ERROR_BROKEN_PIPE);
    return step >= 0;
  }
};
std::vector<int> ScriptedReads::script;
size_t ScriptedReads::calls = 0;

TEST(OutputDrain, ReadsUntilAReadFails) {
  const std::vector<int> scripts[] = {{10, 0, 20, 0, 0, 6000, -1}, {0, -1}, {-1}, {6000, 6000, 1, -1}};
  for (const auto& script : scripts) {
    LogCapture log;
    ScriptedReads::script = script;
    ScriptedReads::calls = 0;
    drainPipe(nullptr, ScriptedReads::read);
    EXPECT_EQ(ScriptedReads::calls, script.size());
    EXPECT_TRUE(log.contains(L"consuming output"));
    EXPECT_TRUE(log.contains(L"consuming output done"));
  }
}

TEST(ConsoleHandler, EveryEventIsHandledAndLogged) {
  for (DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    LogCapture log;
    EXPECT_TRUE(consoleControlHandler(event)) << event;
    EXPECT_TRUE(log.contains(L"ConsoleCtrlHandler event")) << event;
  }
}

// The priority key, with a value name of this process's own.
class ChildCreationFlags : public ::testing::Test {
 protected:
  void SetUp() override {
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\brackwater\\wendle\\priority", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    k.reset(raw);
  }
  void TearDown() override { RegDeleteValueA(k.get(), name.c_str()); }
  UniqueHkey k;
  std::string name = "WendlePriority" + std::to_string(GetCurrentProcessId());
};

// The flags the host starts its child with: the priority value named after the
// service counts only when it is exactly 4 bytes long. (Wine ignores the
// priority class itself, so the flags are checked rather than the child.)
TEST_F(ChildCreationFlags, PriorityFromTheRegistry) {
  EXPECT_EQ(childCreationFlags(name), static_cast<DWORD>(NORMAL_PRIORITY_CLASS | DETACHED_PROCESS));

  LogCapture log;
  DWORD below = BELOW_NORMAL_PRIORITY_CLASS;
  RegSetValueExA(k.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&below), 4);
  EXPECT_EQ(childCreationFlags(name), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS | DETACHED_PROCESS));
  EXPECT_TRUE(log.contains(L"using priority 16384"));

  // Another type of the same size counts too; other sizes do not.
  RegSetValueExA(k.get(), name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&below), 4);
  EXPECT_EQ(childCreationFlags(name), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS | DETACHED_PROCESS));
  for (DWORD size : {2u, 8u}) {
    unsigned char bytes[8] = {0x00, 0x40, 0, 0, 0, 0, 0, 0};
    RegSetValueExA(k.get(), name.c_str(), 0, REG_BINARY, bytes, size);
    EXPECT_EQ(childCreationFlags(name), static_cast<DWORD>(NORMAL_PRIORITY_CLASS | DETACHED_PROCESS)) << size;
  }
}

// Only the six priority classes are used; any other value (creation flags
// such as suspended or debugged, two classes at once, nothing) starts the
// child at normal priority and says why.
TEST_F(ChildCreationFlags, OnlyPriorityClassesAreUsed) {
  for (DWORD value : {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                      ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS}) {
    RegSetValueExA(k.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    EXPECT_EQ(childCreationFlags(name), value | DETACHED_PROCESS) << value;
  }
  for (DWORD value : {DWORD{CREATE_SUSPENDED}, DWORD{DEBUG_PROCESS}, DWORD{DEBUG_ONLY_THIS_PROCESS}, DWORD{0},
                      DWORD{NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED},
                      DWORD{BELOW_NORMAL_PRIORITY_CLASS | ABOVE_NORMAL_PRIORITY_CLASS}, DWORD{0xFFFFFFFF}}) {
    LogCapture log;
    RegSetValueExA(k.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    EXPECT_EQ(childCreationFlags(name), static_cast<DWORD>(NORMAL_PRIORITY_CLASS | DETACHED_PROCESS)) << value;
    EXPECT_TRUE(log.contains(L"priority value " + std::to_wstring(static_cast<int>(value)) +
                             L" is not a priority class, using normal priority"))
        << value;
    EXPECT_FALSE(log.contains(L"using priority " + std::to_wstring(static_cast<int>(value))));
  }
  }

}  // namespace
}  // namespace wendle::test

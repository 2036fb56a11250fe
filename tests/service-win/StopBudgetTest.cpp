// The stop budget and pre-shutdown in the host, called directly (Wine never
// delivers a pre-shutdown and refuses to send one): the wait for the child
// with stop-pending progress, the end of the job when the budget runs out.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/win/Handles.h"
#include "service/win/InstallOptions.h"
#include "service/win/ServiceControl.h"
#include "service/win/ServiceHost.h"
#include "support/LogCapture.h"

namespace wendle::test {
namespace {

std::vector<SERVICE_STATUS> reports;

BOOL WINAPI recordReport(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS status) {
  reports.push_back(*status);
  return TRUE;
}

// The write end of a pipe for the stop line; the read end is drained by nobody.
struct StopLine {
  UniqueHandle read, write;
  StopLine() {
    HANDLE r = nullptr, w = nullptr;
    if (CreatePipe(&r, &w, nullptr, 0)) {
      read.reset(r);
      write.reset(w);
    }
  }
};

// A child in a job: one that never runs (suspended, as an application that
// ignores the stop line), or one that ends at once.
struct JobChild {
  UniqueHandle job, process, thread;
  explicit JobChild(bool endsAtOnce) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(system) + L"\\cmd.exe\" /c exit 3";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION pi{};
    job.reset(CreateJobObjectW(nullptr, nullptr));
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &pi))
      return;
    process.reset(pi.hProcess);
    thread.reset(pi.hThread);
    AssignProcessToJobObject(job.get(), process.get());
    if (endsAtOnce) ResumeThread(thread.get());
  }
  ~JobChild() {
    if (process) TerminateProcess(process.get(), 1);
  }
  bool ended() const { return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; }
};

class StopBudget : public ::testing::Test {
 protected:
  void SetUp() override { reports.clear(); }
  // A stop request, as the handler receives it.
  void requestStop() {
    ASSERT_TRUE(control_.attachChildInput(std::move(stopLine_.write)));
    control_.handleControl(SERVICE_CONTROL_STOP);
    reports.clear();
  }
  LogCapture log_;
  StopLine stopLine_;
  HostControl control_{recordReport};
};

// With a budget the manager sees pre-shutdown among the accepted controls,
// and a pre-shutdown is a stop; without one it changes nothing.
TEST_F(StopBudget, PreShutdownIsAStopOnlyWithABudget) {
  for (bool budget : {false, true}) {
    HostControl control(recordReport);
    StopLine line;
    ASSERT_TRUE(control.attachChildInput(std::move(line.write)));
    if (budget) control.acceptPreShutdown();
    reports.clear();
    control.report(SERVICE_RUNNING, 0, 0, L"SetServiceStatus failed %d");
    control.handleControl(SERVICE_CONTROL_PRESHUTDOWN);
    ASSERT_EQ(reports.size(), 2u) << budget;
    EXPECT_EQ(reports[0].dwControlsAccepted, budget ? 0x105u : 0x5u);
    EXPECT_EQ(reports[1].dwCurrentState, static_cast<DWORD>(budget ? SERVICE_STOP_PENDING : SERVICE_RUNNING));
    EXPECT_EQ(control.stopRequested(), budget);
    char bytes[8] = {};
    DWORD got = 0, available = 0;
    PeekNamedPipe(line.read.get(), nullptr, 0, nullptr, &available, nullptr);
    if (available) ReadFile(line.read.get(), bytes, sizeof bytes, &got, nullptr);
    EXPECT_EQ(std::string(bytes, got), budget ? "0\n" : "") << budget;
  }
}

// A child that ignores the stop is ended with its job when the budget runs
// out; until then the check point rises with every report and each wait
// hint covers the time to the next one.
TEST_F(StopBudget, AChildThatIgnoresTheStopIsEndedWithItsJob) {
  JobChild child(false);
  ASSERT_TRUE(child.process);
  requestStop();
  EXPECT_TRUE(waitForChild(child.process.get(), child.job.get(), control_, 2));
  EXPECT_TRUE(child.ended());
  EXPECT_TRUE(log_.contains(L"stop budget of 2 seconds ran out"));
  ASSERT_GE(reports.size(), 3u);
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_GE(reports[i].dwWaitHint, kStopProgressMs) << i;
    EXPECT_LE(reports[i].dwWaitHint, 2000 + kStopSpareMs) << i;
    if (i > 0) {
      EXPECT_GT(reports[i].dwCheckPoint, reports[i - 1].dwCheckPoint) << i;
    }
  }
}

TEST_F(StopBudget, AChildThatEndsIsNotEnded) {
  struct Case {
    uint32_t budget;
    bool stop;
  } cases[] = {{30, true}, {30, false}, {0, true}, {0, false}};
  for (const Case& c : cases) {
    HostControl control(recordReport);
    StopLine line;
    ASSERT_TRUE(control.attachChildInput(std::move(line.write)));
    if (c.stop) control.handleControl(SERVICE_CONTROL_STOP);
    JobChild child(true);
    ASSERT_TRUE(child.process);
    log_.lines.clear();
    EXPECT_FALSE(waitForChild(child.process.get(), child.job.get(), control, c.budget)) << c.budget << c.stop;
    DWORD code = 0;
    GetExitCodeProcess(child.process.get(), &code);
    EXPECT_EQ(code, 3u) << "the child ended by itself";
    EXPECT_FALSE(log_.contains(L"stop budget of 30 seconds ran out"));
  }
}

}  // namespace
}  // namespace wendle::test

// The stop budget under Wine's Service Control Manager: an application that
// ignores the stop line is ended with everything it started, one that ends
// in time stops as usual, and without the budget the stop waits for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ServiceScenario.h"
#include "base/ConfigKeys.h"
#include "base/win/Handles.h"

namespace wendle::test {
namespace {

std::string recordText(const ServiceScenario& svc) {
  std::string all;
  for (const auto& l : svc.record()) all += l + "\n";
  return all;
}

// Polls until the stand-in has recorded the process; its id, or 0.
int waitForProcess(const ServiceScenario& svc, const std::string& what) {
  for (int i = 0; i < 1200; ++i) {
    if (int pid = svc.recordedProcess(what)) return pid;
    Sleep(25);
  }
  return 0;
}

class StopBudgetScenario : public ::testing::Test {
 protected:
  // Installs and starts the service; false unless the application (and its
  // grandchild) runs.
  bool run(const char* budget, const std::vector<std::string>& standin) {
    payload::Payload p = svc_.payload();
    if (budget) p.settings.push_back({keys::kServiceStopBudget, budget});
    if (svc_.buildWithRuntime(p, standin).empty()) return false;
    if (svc_.command(L"/install").exitCode != 0 || svc_.start() != 0) return false;
    child_ = waitForProcess(svc_, "process");
    grandchild_ = waitForProcess(svc_, "grandchild");
    return child_ != 0 && grandchild_ != 0 && svc_.waitForRecord("arg 5 " + svc_.name());
  }
  std::string stopped() const { return "Stopping service '" + svc_.name() + "'.\nService stopped\n"; }
  ServiceScenario svc_;
  int child_ = 0, grandchild_ = 0;
};

TEST_F(StopBudgetScenario, AnApplicationThatIgnoresTheStopIsEndedWithWhatItStarted) {
  ASSERT_TRUE(run("2", {"jvm=main-stdin,ignore-stop", "grandchild"})) << recordText(svc_);
  EXPECT_EQ(svc_.query().status.dwControlsAccepted, 0x105u) << "stop, shutdown and pre-shutdown";
  RunResult r = svc_.command(L"/stop");
  EXPECT_EQ(r.out, stopped());
  EXPECT_TRUE(svc_.recordHas("stop ignored")) << recordText(svc_);
  EXPECT_TRUE(svc_.waitForHostLine(L"stop budget of 2 seconds ran out")) << toUtf8(svc_.hostLog());
  EXPECT_TRUE(waitForProcessEnd(child_));
  EXPECT_TRUE(waitForProcessEnd(grandchild_));
  ServiceState s = svc_.query();
  EXPECT_EQ(s.status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(s.status.dwWin32ExitCode, 0u);
}

TEST_F(StopBudgetScenario, AnApplicationThatEndsInTimeStopsAsUsual) {
  ASSERT_TRUE(run("30", {"jvm=main-stdin", "grandchild"})) << recordText(svc_);
  RunResult r = svc_.command(L"/stop");
  EXPECT_EQ(r.out, stopped());
  EXPECT_TRUE(svc_.recordHas("stdin 0"));
  EXPECT_TRUE(svc_.waitForHostLine(L"process terminated with exit code 0")) << toUtf8(svc_.hostLog());
  EXPECT_FALSE(hasLine(svc_.hostLog(), L"stop budget of 30 seconds ran out"));
  // The host's end takes what the application left running.
  EXPECT_TRUE(waitForProcessEnd(grandchild_));
}

// Without the budget the stop waits for the application, however long.
TEST_F(StopBudgetScenario, WithoutTheBudgetTheStopWaits) {
  ASSERT_TRUE(run(nullptr, {"jvm=main-stdin,ignore-stop", "grandchild"})) << recordText(svc_);
  EXPECT_EQ(svc_.query().status.dwControlsAccepted, 0x5u);
  ASSERT_EQ(svc_.control(SERVICE_CONTROL_STOP), 0u);
  ASSERT_TRUE(svc_.waitForRecord("stop ignored"));
  EXPECT_FALSE(svc_.waitForState(SERVICE_STOPPED, 4000));
  EXPECT_EQ(svc_.query().status.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
  EXPECT_TRUE(processAlive(child_));
  // Clean-up: the application ended by hand; the host then reports stopped.
  UniqueHandle child(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(child_)));
  ASSERT_TRUE(child);
  TerminateProcess(child.get(), 1);
  EXPECT_TRUE(svc_.waitForState(SERVICE_STOPPED));
  UniqueHandle grandchild(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(grandchild_)));
  if (grandchild) TerminateProcess(grandchild.get(), 1);
}

TEST_F(StopBudgetScenario, TheHostEndedByForceTakesTheApplicationWithIt) {
  ASSERT_TRUE(run("30", {"jvm=main-stdin", "grandchild"})) << recordText(svc_);
  UniqueHandle host(OpenProcess(PROCESS_TERMINATE, FALSE, svc_.query().status.dwProcessId));
  ASSERT_TRUE(host);
  ASSERT_TRUE(TerminateProcess(host.get(), 1));
  EXPECT_TRUE(waitForProcessEnd(child_));
  EXPECT_TRUE(waitForProcessEnd(grandchild_));
}

}  // namespace
}  // namespace wendle::test

// Two hundred starts of one service, each followed at once by a stop request
// retried until the manager accepts it, so that the stop lands anywhere from
// the host's first running report to the child's start and beyond. Run with
// logging off (a prefix without WENDLE_LOG, see CMakeLists.txt), so no log
// write widens the windows. Every start must end stopped, cleanly, and leave
// the service ready for the next start.
#include <gtest/gtest.h>
#include <windows.h>

#include <iostream>
#include <map>
#include <string>

#include "ServiceScenario.h"

namespace wendle::test {
namespace {

constexpr int kStarts = 200;
constexpr DWORD kStopAcceptedWithinMs = 30000;
constexpr DWORD kStoppedWithinMs = 10000;

TEST(ServiceStress, StopsRightAfterStarts) {
  ServiceScenario svc;
  const wchar_t* exeName = L"stress-app.exe";
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {"jvm=main-stdin"}, exeName).empty());
  svc.setCommandLog(false);
  ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
  std::map<DWORD, int> refusals;  // how often each error answered a stop before one was accepted
  for (int i = 0; i < kStarts; ++i) {
    ASSERT_EQ(svc.start(), 0u) << "start " << i;
    DWORD begin = GetTickCount();
    for (;;) {
      DWORD err = svc.control(SERVICE_CONTROL_STOP);
      if (err == 0) break;
      ++refusals[err];
      ASSERT_LT(GetTickCount() - begin, kStopAcceptedWithinMs) << "start " << i << ": stop refused with " << err;
      Sleep(1);
    }
    ASSERT_TRUE(svc.waitForState(SERVICE_STOPPED, kStoppedWithinMs)) << "start " << i;
    ServiceState state = svc.query();
    EXPECT_EQ(state.status.dwWin32ExitCode, 0u) << "start " << i;
    EXPECT_EQ(state.status.dwServiceSpecificExitCode, 0u) << "start " << i;
  }
  for (const auto& [err, count] : refusals) std::cout << "stop refused with " << err << ": " << count << " times\n";
  ASSERT_EQ(svc.command(L"/uninstall").exitCode, 0u);
  EXPECT_TRUE(svc.waitUntilGone());
  DWORD wait = GetTickCount();
  while (processesNamed(exeName) != 0 && GetTickCount() - wait < 10000) Sleep(100);
  EXPECT_EQ(processesNamed(exeName), 0);
}

}  // namespace
}  // namespace wendle::test

// One hundred install, start, stop and uninstall cycles of one service: none
// is left pending, the application ends on the stop line every time (or,
// with a stop budget, is ended when it ignores the line), and no process of
// the service is left afterwards. Prints how long a cycle and a stop command
// take (measured, not asserted).
#include <gtest/gtest.h>
#include <windows.h>

#include <iostream>
#include <string>

#include "ServiceScenario.h"
#include "base/ConfigKeys.h"

namespace wendle::test {
namespace {

constexpr int kCycles = 100;

// main's arguments: the first of them (the service name) is recorded once per start.
int applicationStarts(const ServiceScenario& svc) {
  int n = 0;
  for (const auto& l : svc.record()) n += l.rfind("arg 5 ", 0) == 0;
  return n;
}

int stopLines(const ServiceScenario& svc) {
  int n = 0;
  for (const auto& l : svc.record()) n += l == "stdin 0";
  return n;
}

int ignoredStops(const ServiceScenario& svc) {
  int n = 0;
  for (const auto& l : svc.record()) n += l == "stop ignored";
  return n;
}

// ignoreEvery: with a stop budget, every so many cycles the application
// ignores the stop line (0: never, no budget).
void runCycles(int ignoreEvery) {
  ServiceScenario svc;
  const wchar_t* exeName = L"endurance-app.exe";
  payload::Payload p = svc.payload();
  if (ignoreEvery) p.settings.push_back({keys::kServiceStopBudget, "2"});
  ASSERT_FALSE(svc.buildWithRuntime(p, {"jvm=main-stdin"}, exeName).empty());
  const std::string stopped = "Stopping service '" + svc.name() + "'.\nService stopped\n";
  svc.setCommandLog(false);
  ULONGLONG cycleTotal = 0, stopTotal = 0, startTotal = 0, removeTotal = 0;
  for (int i = 0; i < kCycles; ++i) {
    ULONGLONG begin = GetTickCount64();
    bool ignore = ignoreEvery && i % ignoreEvery == ignoreEvery - 1;
    if (ignoreEvery) {
      ASSERT_TRUE(svc.writeStandin({ignore ? "jvm=main-stdin,ignore-stop" : "jvm=main-stdin"})) << "cycle " << i;
    }
    RunResult r = svc.command(L"/install");
    ASSERT_EQ(r.out, "Installed service '" + svc.name() + "'.\n")
        << "cycle " << i << ", exit code " << r.exitCode << ", timed out " << r.timedOut << ", error output " << r.err;
    r = svc.command(L"/start");
    ASSERT_EQ(r.exitCode, 0u) << "cycle " << i << ": " << r.out;
    ASSERT_TRUE(svc.waitForState(SERVICE_RUNNING)) << "cycle " << i;
    // Stop once this cycle's application runs: main has recorded its arguments.
    ULONGLONG wait = GetTickCount64();
    while (applicationStarts(svc) < i + 1) {
      ASSERT_LT(GetTickCount64() - wait, 30000u) << "cycle " << i;
      Sleep(20);
    }
    startTotal += GetTickCount64() - begin;
    ULONGLONG stopBegin = GetTickCount64();
    r = svc.command(L"/stop");
    stopTotal += GetTickCount64() - stopBegin;
    ASSERT_EQ(r.out, stopped) << "cycle " << i;
    ULONGLONG removeBegin = GetTickCount64();
    r = svc.command(L"/uninstall");
    ASSERT_EQ(r.exitCode, 0u) << "cycle " << i << ": " << r.out;
    // A service still marked for deletion cannot be created again.
    ASSERT_TRUE(svc.waitUntilGone()) << "cycle " << i;
    removeTotal += GetTickCount64() - removeBegin;
    cycleTotal += GetTickCount64() - begin;
    svc.removeServiceLogs();  // a hundred hosts and children would fill the numbered log names
  }
  EXPECT_EQ(stopLines(svc), kCycles);
  EXPECT_EQ(ignoredStops(svc), ignoreEvery ? kCycles / ignoreEvery : 0);
  ULONGLONG wait = GetTickCount64();
  while (processesNamed(exeName) != 0 && GetTickCount64() - wait < 10000) Sleep(100);
  EXPECT_EQ(processesNamed(exeName), 0);
  std::cout << "averages over " << kCycles << " cycles: cycle " << cycleTotal / kCycles << " ms, install to running "
            << startTotal / kCycles << " ms, /stop " << stopTotal / kCycles << " ms, /uninstall until gone "
            << removeTotal / kCycles << " ms\n";
}

TEST(ServiceEndurance, HundredCycles) {
  runCycles(0);
}

// The host ends the job of an application that ignores the stop after the
// budget; /stop still prints that the service stopped.
TEST(ServiceEndurance, HundredCyclesWithAStopBudget) {
  runCycles(5);
}

}  // namespace
}  // namespace wendle::test

// The service host under Wine's Service Control Manager: the child it starts
// runs the application (the stand-in runtime), and the stop request reaches
// the application as the stop line.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ServiceScenario.h"
#include "base/win/Handles.h"

namespace wendle::test {
namespace {

// The launcher's own five arguments come first in main's array.
constexpr int kFirstApplicationArgument = 5;

std::string arg(int i, const std::string& text) {
  return "arg " + std::to_string(kFirstApplicationArgument + i) + " " + text;
}

std::string recordText(const ServiceScenario& svc) {
  std::string all;
  for (const auto& l : svc.record()) all += l + "\n";
  return all;
}

// True when some record line begins with the prefix.
bool recordStarts(const ServiceScenario& svc, const std::string& prefix) {
  for (const auto& l : svc.record())
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

bool waitForApplication(const ServiceScenario& svc, DWORD timeoutMs = 30000) {
  DWORD begin = GetTickCount();
  while (!recordStarts(svc, "arg " + std::to_string(kFirstApplicationArgument) + " ")) {
    if (GetTickCount() - begin > timeoutMs) return false;
    Sleep(100);
  }
  return true;
}

TEST(ServiceHost, InstallStartStatusStopUninstall) {
  ServiceScenario svc;
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {"jvm=main-stdin", "read-after-main"}).empty());
  std::string name = svc.name();
  RunResult r = svc.command(L"/install");
  ASSERT_EQ(r.out, "Installed service '" + name + "'.\n");
  r = svc.command(L"/start");
  EXPECT_EQ(r.out, "Starting service '" + name + "'.\n");
  EXPECT_EQ(r.exitCode, 0u);
  ASSERT_TRUE(waitForApplication(svc)) << recordText(svc) << "\n" << toUtf8(svc.hostLog()) << toUtf8(svc.childLog());
  EXPECT_TRUE(svc.recordHas(arg(0, name))) << recordText(svc);

  r = svc.command(L"/status");
  EXPECT_EQ(r.out, "Running.\n");
  EXPECT_EQ(r.exitCode, 0u);
  r = svc.command(L"/start");
  EXPECT_EQ(r.out, "Service is already running.\n");
  EXPECT_EQ(r.exitCode, 0u);

  r = svc.command(L"/stop");
  EXPECT_EQ(r.out, "Stopping service '" + name + "'.\nService stopped\n");
  EXPECT_EQ(r.exitCode, 0u);
  // The application read the stop line, and after it the end of its input.
  EXPECT_TRUE(svc.waitForRecord("after main end of input", 10000)) << recordText(svc);
  EXPECT_TRUE(svc.recordHas("stdin 0"));
  EXPECT_TRUE(svc.recordHas("after main 0 bytes"));
  EXPECT_FALSE(svc.recordHas("stdin end")) << "the line came before the end of input";

  r = svc.command(L"/status");
  EXPECT_EQ(r.out, "Not running.\n");
  EXPECT_EQ(r.exitCode, 3u);
  r = svc.command(L"/uninstall");
  EXPECT_EQ(r.out, "Service is already stopped.\nUninstalled service '" + name + "'.\n");
  EXPECT_TRUE(svc.waitUntilGone());

  // Lines logged after the stopped report may be cut off: the dispatcher then
  // returns on the main thread, which ends the process too.
  std::wstring host = svc.hostLog();
  for (const wchar_t* line : {L"service main", L"control handler request 1", L"sending shutdown1 0", L"shutdown sent",
                              L"process terminated with exit code 0"})
    EXPECT_TRUE(hasLine(host, line)) << toUtf8(line) << "\n" << toUtf8(host);
}

TEST(ServiceHost, UninstallOfARunningService) {
  ServiceScenario svc;
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {"jvm=main-stdin"}).empty());
  ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
  ASSERT_EQ(svc.start(), 0u);
  ASSERT_TRUE(waitForApplication(svc)) << recordText(svc);
  RunResult r = svc.command(L"/uninstall");
  EXPECT_EQ(r.out,
            "Stopping service '" + svc.name() + "'.\nService stopped\nUninstalled service '" + svc.name() + "'.\n");
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_TRUE(svc.waitUntilGone());
  EXPECT_TRUE(svc.recordHas("stdin 0"));
}

// The application's arguments begin with the service name, then the start
// parameters; blanks survive in both.
TEST(ServiceHost, TheApplicationGetsTheNameAndTheStartParameters) {
  ServiceScenario svc(" with blank");
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {"jvm=main-stdin"}).empty());
  ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
  ASSERT_EQ(svc.start({"first", "second one", "x"}), 0u);
  ASSERT_TRUE(svc.waitForRecord(arg(3, "x"))) << recordText(svc);
  EXPECT_TRUE(svc.recordHas(arg(0, svc.name()))) << recordText(svc);
  EXPECT_TRUE(svc.recordHas(arg(1, "first")));
  EXPECT_TRUE(svc.recordHas(arg(2, "second one")));
  EXPECT_FALSE(recordStarts(svc, "arg " + std::to_string(kFirstApplicationArgument + 4)));
  EXPECT_EQ(svc.control(SERVICE_CONTROL_STOP), 0u);
  EXPECT_TRUE(svc.waitForState(SERVICE_STOPPED));
}

// Quote characters in the service name, the executable's folder and the start
// parameters reach the application as they are, and an empty parameter keeps
// its place (shown in the unit tests: Wine's StartServiceW drops it and every
// one after it).
TEST(ServiceHost, QuoteCharactersReachTheApplication) {
  ServiceScenario svc("'s");
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {"jvm=main-stdin"}, L"o'brien\\svc.exe").empty());
  ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
  ASSERT_EQ(svc.start({"it's", "a\"b", "x 'y'", "\""}), 0u);
  ASSERT_TRUE(svc.waitForRecord(arg(4, "\""))) << recordText(svc) << toUtf8(svc.hostLog());
  EXPECT_TRUE(svc.recordHas(arg(0, svc.name()))) << recordText(svc);
  EXPECT_TRUE(svc.recordHas(arg(1, "it's")));
  EXPECT_TRUE(svc.recordHas(arg(2, "a\"b")));
  EXPECT_TRUE(svc.recordHas(arg(3, "x 'y'")));
  EXPECT_FALSE(recordStarts(svc, "arg " + std::to_string(kFirstApplicationArgument + 5)));
  EXPECT_EQ(svc.control(SERVICE_CONTROL_STOP), 0u);
  EXPECT_TRUE(svc.waitForState(SERVICE_STOPPED));
}

// A start parameter holding both quote kinds has no form the child's split
// gives back: the child is not started, the host names the parameter, and the
// service stops with the codes of a failed child start.
TEST(ServiceHost, AParameterWithBothQuoteKindsIsRefused) {
  ServiceScenario svc;
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {"jvm=main-stdin"}).empty());
  ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
  ASSERT_EQ(svc.start({"fine", "it's \"x\""}), 0u);
  ASSERT_TRUE(svc.waitForState(SERVICE_STOPPED)) << toUtf8(svc.hostLog());
  ServiceState state = svc.query();
  EXPECT_EQ(state.status.dwWin32ExitCode, 1066u);
  EXPECT_EQ(state.status.dwServiceSpecificExitCode, 5000u);
  std::wstring host = svc.hostLog();
  EXPECT_TRUE(hasLine(host, L"ERROR: cannot pass it's \"x\" to the service child: it holds both kinds of quote"))
      << toUtf8(host);
  EXPECT_TRUE(svc.record().empty()) << recordText(svc);
}

// A child that ends by itself: with 0 the service is reported stopped
// cleanly; with 1 the host ends without a stopped report (Windows then
// records a failure; Wine keeps showing the service running).
TEST(ServiceHost, AChildThatEndsByItself) {
  struct Case {
    std::vector<std::string> standin;
    int exitCode;
  } cases[] = {{{}, 0}, {{"jvm=fail-create"}, 1}};
  for (const Case& c : cases) {
    ServiceScenario svc;
    ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), c.standin).empty());
    ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
    ASSERT_EQ(svc.start(), 0u);
    std::wstring ended = L"process terminated with exit code " + std::to_wstring(c.exitCode);
    ASSERT_TRUE(svc.waitForHostLine(ended)) << toUtf8(svc.hostLog());
    if (c.exitCode != 0) {
      EXPECT_TRUE(svc.waitForHostLine(L"exiting"));
    }
    std::wstring host = svc.hostLog();
    EXPECT_FALSE(hasLine(host, L"control handler request 1"));
    // A child that fails reports its failure to the event log, and the host the exit code.
    const std::wstring entry = L"event log entry under " + svc.wideName() + L": ";
    EXPECT_EQ(hasLine(host, entry + L"The service's application process ended on its own with exit code 1."),
              c.exitCode != 0)
        << toUtf8(host);
    EXPECT_EQ(svc.childLog().find(entry) != std::wstring::npos, c.exitCode != 0) << toUtf8(svc.childLog());
    ServiceState state = svc.query();
    if (c.exitCode == 0) {
      EXPECT_TRUE(svc.waitForState(SERVICE_STOPPED));
      state = svc.query();
      EXPECT_EQ(state.status.dwWin32ExitCode, 0u);
      EXPECT_EQ(state.status.dwServiceSpecificExitCode, 0u);
    } else {
      EXPECT_FALSE(hasLine(host, L"service stopped set"));
      EXPECT_FALSE(state.status.dwCurrentState == SERVICE_STOPPED && state.status.dwWin32ExitCode == 0);
    }
  }
}

// 100 MB written by the child before its application starts never block it.
TEST(ServiceHost, LargeChildOutputIsDrained) {
  ServiceScenario svc;
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {"jvm=main-stdin", "output=104857600"}).empty());
  ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
  ASSERT_EQ(svc.start(), 0u);
  ASSERT_TRUE(waitForApplication(svc, 120000)) << recordText(svc);
  EXPECT_TRUE(svc.recordHas("output written 104857600"));
  RunResult r = svc.command(L"/stop");
  EXPECT_EQ(r.out, "Stopping service '" + svc.name() + "'.\nService stopped\n");
}

// An interrogation re-reports the state; a second stop request sends nothing.
TEST(ServiceHost, InterrogateAndTwoStopRequests) {
  ServiceScenario svc;
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {"jvm=main-stdin", "read-after-main"}).empty());
  ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
  ASSERT_EQ(svc.start(), 0u);
  ASSERT_TRUE(waitForApplication(svc)) << recordText(svc);

  SERVICE_STATUS status{};
  EXPECT_EQ(svc.control(SERVICE_CONTROL_INTERROGATE, &status), 0u);
  EXPECT_TRUE(svc.waitForHostLine(L"control handler request 4"));
  EXPECT_EQ(svc.query().status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));

  svc.control(SERVICE_CONTROL_STOP);
  svc.control(SERVICE_CONTROL_STOP);
  ASSERT_TRUE(svc.waitForState(SERVICE_STOPPED)) << toUtf8(svc.hostLog());
  std::wstring host = svc.hostLog();
  int requests = countLines(host, L"control handler request 1");
  EXPECT_GE(requests, 1);
  EXPECT_EQ(countLines(host, L"sending shutdown1 0"), requests);
  EXPECT_EQ(countLines(host, L"shutdown sent"), 1);
  EXPECT_EQ(countLines(host, L"shutdown already sent"), requests - 1);
  EXPECT_TRUE(svc.waitForRecord("after main end of input", 10000)) << recordText(svc);
  EXPECT_TRUE(svc.recordHas("after main 0 bytes"));
}

// A child command line that would not fit its buffer is refused: the service
// stops with the codes of a failed child start.
TEST(ServiceHost, AnOverlongChildCommandLineIsRefused) {
  ServiceScenario svc;
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {"jvm=main-stdin"}).empty());
  ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
  ASSERT_EQ(svc.start({std::string(6000, 'p'), std::string(6000, 'q')}), 0u);
  ASSERT_TRUE(svc.waitForState(SERVICE_STOPPED)) << toUtf8(svc.hostLog());
  ServiceState state = svc.query();
  EXPECT_EQ(state.status.dwWin32ExitCode, 1066u);
  EXPECT_EQ(state.status.dwServiceSpecificExitCode, 5000u);
  std::wstring host = svc.hostLog();
  EXPECT_NE(host.find(L"ERROR: child command line too long ("), std::wstring::npos) << toUtf8(host);
  EXPECT_TRUE(hasLine(host, L"event log entry under " + svc.wideName() +
                                L": The service could not start its application process."))
      << toUtf8(host);
  EXPECT_TRUE(svc.record().empty()) << recordText(svc);
}

// The priority value named after the service is read for the child.
TEST(ServiceHost, PriorityFromTheRegistry) {
  ServiceScenario svc;
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {}).empty());
  HKEY raw = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\brackwater\\wendle\\priority", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  UniqueHkey key(raw);
  DWORD below = BELOW_NORMAL_PRIORITY_CLASS;
  RegSetValueExA(key.get(), svc.name().c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&below), 4);
  ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
  ASSERT_EQ(svc.start(), 0u);
  EXPECT_TRUE(svc.waitForHostLine(L"process terminated with exit code 0"));
  EXPECT_TRUE(hasLine(svc.hostLog(), L"using priority 16384")) << toUtf8(svc.hostLog());
  RegDeleteValueA(key.get(), svc.name().c_str());
}

// Under code page 932 a character's second byte can be a backslash (0x5C):
// a service name and a folder made of such characters reach the manager, the
// host and the application whole. Run with LC_ALL=ja_JP.UTF-8 in a fresh Wine
// session (see CMakeLists.txt); skipped under other code pages.
TEST(ServiceHost, CodePage932NameAndFolder) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, have " << GetACP();
  const wchar_t* wideSuffix = L"\u8868\u30B5\u30FC\u30D3\u30B9";  // 表サービス: 表 ends in 0x5C
  char narrowSuffix[64] = {};
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, wideSuffix, -1, narrowSuffix, sizeof narrowSuffix, nullptr, nullptr), 0);
  ServiceScenario svc(narrowSuffix);
  std::wstring exe = svc.buildWithRuntime(svc.payload(), {"jvm=main-stdin"}, L"\u8868 dir\\app.exe");
  ASSERT_FALSE(exe.empty());
  RunResult r = svc.command(L"/install", exe);
  ASSERT_EQ(r.exitCode, 0u) << r.out;

  std::wstring wideName;
  for (char c : svc.name().substr(0, svc.name().size() - std::string(narrowSuffix).size())) wideName += wchar_t(c);
  wideName += wideSuffix;
  UniqueScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueScHandle service(OpenServiceW(manager.get(), wideName.c_str(), SERVICE_QUERY_CONFIG));
  ASSERT_TRUE(service) << "the manager knows the service by its wide name";
  std::vector<unsigned char> buf(8192);
  DWORD needed = 0;
  ASSERT_TRUE(QueryServiceConfigW(service.get(), reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buf.data()),
                                  static_cast<DWORD>(buf.size()), &needed));
  EXPECT_EQ(std::wstring(reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buf.data())->lpBinaryPathName), L"\"" + exe + L"\"");

  ASSERT_EQ(svc.start({"x"}), 0u);
  ASSERT_TRUE(svc.waitForRecord(arg(1, "x"))) << recordText(svc) << toUtf8(svc.hostLog()) << toUtf8(svc.childLog());
  EXPECT_TRUE(svc.recordHas(arg(0, toUtf8(wideName)))) << recordText(svc);
  EXPECT_EQ(svc.command(L"/stop", exe).out, "Stopping service '" + svc.name() + "'.\nService stopped\n");
}

// An application that does not get to its stop line keeps the service stop
// pending without progress: the stop command gives up after the service's
// wait hint (50 s), says so, and still succeeds. The stop takes effect later.
TEST(ServiceHost, AStopWithoutProgressGivesUpAfterTheWaitHint) {
  ServiceScenario svc;
  ASSERT_FALSE(svc.buildWithRuntime(svc.payload(), {"sleep=65000", "jvm=main-stdin"}).empty());
  ASSERT_EQ(svc.command(L"/install").exitCode, 0u);
  ASSERT_EQ(svc.start(), 0u);
  ASSERT_TRUE(svc.waitForRecord("sleeping 65000")) << recordText(svc);
  RunResult r = svc.command(L"/stop");
  EXPECT_EQ(r.out, "Stopping service '" + svc.name() + "'.\nError while stopping service\n");
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_EQ(svc.query().status.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
  EXPECT_TRUE(svc.waitForState(SERVICE_STOPPED, 60000));
  EXPECT_TRUE(svc.recordHas("stdin 0"));
}

}  // namespace
}  // namespace wendle::test

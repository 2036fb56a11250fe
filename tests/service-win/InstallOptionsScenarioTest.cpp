// The install options against Wine's Service Control Manager: what the
// manager reports afterwards, the lines for what it refuses, and installs
// refused before anything changes. Wine 8 refuses delayed start and the
// failure-actions flag (124) and keeps no failure actions; the calls the
// launcher makes for those are checked in InstallOptionsTest.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ServiceScenario.h"
#include "base/ConfigKeys.h"

namespace wendle::test {
namespace {

// Installs launchers built with service settings under test and compares what the Service Control
// Manager then holds against what each setting asked for. The InstallOptions fixture builds each
// launcher from the scenario's payload plus extra settings and an optional display name. view
// reads the manager's configuration and pre-shutdown records into a ManagerView. without strips
// the lines printed when the manager refuses a setting, so the rest of the output can be compared
// exactly. Several tests install a plain launcher first, so that a refused install can be shown to
// leave that entry unchanged.
struct ManagerView {
  bool found = false;
  DWORD type = 0, startType = 0;
  std::wstring account, displayName;
  bool preShutdownKnown = false;
  DWORD preShutdownMs = 0;
};

// When configRecord returns no bytes, found stays false and every other field keeps its zero or
// empty default; preShutdownKnown separates a missing pre-shutdown record from a timeout of 0.
ManagerView view(const std::string& name) {
  ManagerView v;
  std::vector<unsigned char> config = configRecord(name, 0);
  if (config.empty()) return v;
  // The buffer begins with the QUERY_SERVICE_CONFIGW structure; its string members are pointers,
  // so the null ones become empty strings below.
  auto* q = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(config.data());
  v.found = true;
  v.type = q->dwServiceType;
  v.startType = q->dwStartType;
  v.account = q->lpServiceStartName ? q->lpServiceStartName : L"";
  v.displayName = q->lpDisplayName ? q->lpDisplayName : L"";
  std::vector<unsigned char> preShutdown = configRecord(name, SERVICE_CONFIG_PRESHUTDOWN_INFO);
  v.preShutdownKnown = !preShutdown.empty();
  if (v.preShutdownKnown)
    v.preShutdownMs = reinterpret_cast<SERVICE_PRESHUTDOWN_INFO*>(preShutdown.data())->dwPreshutdownTimeout;
  return v;
}

// The lines of out without the ones listed.
std::string without(std::string out, const std::vector<std::string>& lines) {
  // Removes only the first occurrence of each listed line, wherever it is, and skips lines that
  // are absent: "A\nB\n" without {"A\n", "C\n"} gives "B\n".
  for (const std::string& line : lines) {
    size_t at = out.find(line);
    if (at != std::string::npos) out.erase(at, line.size());
  }
  return out;
}

class InstallOptions : public ::testing::Test {
 protected:
  std::wstring build(const std::vector<std::pair<int32_t, std::string>>& settings, const std::wstring& exe,
                     const std::u16string& displayName = u"") {
    payload::Payload p = svc_.payload();
    // The extra settings follow the scenario's own, and a display-name message is added only when
    // one is given, so the default display name is the service name.
    for (const auto& s : settings) p.settings.push_back({s.first, s.second});
    if (!displayName.empty()) p.messages.push_back({keys::kMsgServiceDisplayName, displayName});
    return svc_.build(p, exe);
  }
  std::string installed() const { return "Installed service '" + svc_.name() + "'.\n"; }
  ServiceScenario svc_;
};

TEST_F(InstallOptions, WhatTheManagerReportsAfterwards) {
  std::wstring exe = build({{keys::kServiceDelayedStart, "1"},
                            {keys::kServiceRecovery, "restart/5000;restart/30000;none/0"},
                            {keys::kServiceFailureReset, "3600"},
                            {keys::kServiceStopBudget, "30"},
                            {keys::kServiceAccount, "NT AUTHORITY\\LocalService"}},
                           L"options.exe", u"My \u00c9 Service \u8868");
  RunResult r = svc_.command(L"/install-auto", exe);
  EXPECT_EQ(r.exitCode, 0u) << r.out;
  // Wine refuses these two; Windows keeps them and prints nothing.
  EXPECT_EQ(without(r.out, {"Could not set delayed start. Error code: 124\n",
                            "Could not set failure actions flag. Error code: 124\n"}),
            installed());
  ManagerView v = view(svc_.name());
  ASSERT_TRUE(v.found);
  EXPECT_EQ(v.displayName, L"My \u00c9 Service \u8868");
  EXPECT_EQ(v.account, L"NT AUTHORITY\\LocalService");
  EXPECT_EQ(v.type, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS)) << "only LocalSystem runs an interactive service";
  EXPECT_EQ(v.startType, static_cast<DWORD>(SERVICE_AUTO_START));
  ASSERT_TRUE(v.preShutdownKnown);
  // The 40000 ms here is the 30-second budget given above (30000 ms) plus 10000 ms.
  EXPECT_EQ(v.preShutdownMs, 40000u) << "the budget and the time to end the processes";
}

// Without the new settings the entry is the one the plain install makes.
TEST_F(InstallOptions, NoneGivenChangesNothing) {
  std::wstring exe = build({}, L"plain.exe");
  RunResult r = svc_.command(L"/install", exe);
  EXPECT_EQ(r.out, installed());
  ManagerView v = view(svc_.name());
  ASSERT_TRUE(v.found);
  EXPECT_EQ(v.displayName, svc_.wideName());
  // 0x110 is SERVICE_WIN32_OWN_PROCESS (0x10) with SERVICE_INTERACTIVE_PROCESS (0x100), the
  // interactive type that the LocalService install above does not get.
  EXPECT_EQ(v.type, 0x110u);
  EXPECT_TRUE(v.account.empty() || v.account == L"LocalSystem") << v.account;
  ASSERT_TRUE(v.preShutdownKnown);
  EXPECT_EQ(v.preShutdownMs, 180000u) << "the manager's default stays";
}

TEST_F(InstallOptions, DelayedStartOnlyForAutomaticStart) {
  std::wstring exe = build({{keys::kServiceDelayedStart, "1"}}, L"delayed.exe");
  RunResult r = svc_.command(L"/install-demand", exe);
  // Delayed start with demand start is only a warning: the install still succeeds with exit code
  // 0.
  EXPECT_EQ(r.out, "Delayed start needs automatic start; not set.\n" + installed());
  EXPECT_EQ(r.exitCode, 0u);
}

// The user account's password is one line of standard input; without one the
// install is refused before the existing service is touched.
TEST_F(InstallOptions, UserAccountReadsItsPassword) {
  std::wstring plain = build({}, L"plain.exe");
  std::wstring user = build({{keys::kServiceAccount, ".\\wendletest"}}, L"user.exe");
  // An automatic-start install comes first, so every refused install below can be checked against
  // that start type.
  ASSERT_EQ(svc_.command(L"/install-auto", plain).exitCode, 0u);

  // An empty input, a lone LF and a CRLF all count as no password.
  for (const char* input : {"", "\n", "\r\n"}) {
    RunResult r = svc_.command(L"/install non-interactive", user, std::string(input));
    EXPECT_EQ(r.out, "Could not install service: a user account needs its password on standard input.\n")
        << "input of " << std::string(input).size() << " bytes";
    EXPECT_EQ(r.exitCode, 1u);
    ManagerView v = view(svc_.name());
    EXPECT_TRUE(v.found);
    EXPECT_EQ(v.startType, static_cast<DWORD>(SERVICE_AUTO_START)) << "the old service stays as it was";
  }

  // Only the first line is taken as the password. The earlier install still exists, so the output
  // begins with the stop step's line, and plain /install gives demand start.
  RunResult r = svc_.command(L"/install", user, std::string("s3cret pass\r\nnext line\n"));
  EXPECT_EQ(r.out, "Service is already stopped.\n" + installed()) << toUtf8(r.log);
  EXPECT_EQ(r.exitCode, 0u);
  ManagerView v = view(svc_.name());
  EXPECT_EQ(v.account, L".\\wendletest");
  EXPECT_EQ(v.type, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
  EXPECT_EQ(v.startType, static_cast<DWORD>(SERVICE_DEMAND_START));
}

// The exact refusal line shared by both recovery cases below.
constexpr const char* kRecoveryLine =
    "Could not install service: recovery is up to three restart/MILLISECONDS or none/MILLISECONDS, separated by "
    "\";\".\n";

// A malformed value refuses every install word before anything changes;
// install-and-start then starts nothing.
TEST_F(InstallOptions, MalformedValuesRefuseTheInstall) {
  // The demand-start baseline must survive every refused install. Its stopped state at the end
  // shows that /install-and-start started nothing.
  std::wstring plain = build({}, L"plain.exe");
  ASSERT_EQ(svc_.command(L"/install-demand", plain).exitCode, 0u);
  struct Case {
    int32_t key;
    const char* value;
    const char* line;
  } cases[] = {
      {keys::kServiceRecovery, "restart/5000;reboot/0", kRecoveryLine},
      {keys::kServiceRecovery, "restart/1;restart/2;restart/3;none/4", kRecoveryLine},
      {keys::kServiceFailureReset, "1 day", "Could not install service: the reset time is a number of seconds.\n"},
      {keys::kServiceDelayedStart, "yes", "Could not install service: delayed start is 1 or 0.\n"},
      {keys::kServiceAccount, "NT SERVICE\\SomeoneElse",
       "Could not install service: a virtual account is NT SERVICE\\<this service>.\n"},
      {keys::kServiceAccount, "alice",
       "Could not install service: the account is LocalSystem, NT AUTHORITY\\LocalService or \\NetworkService, "
       "NT SERVICE\\<service>, .\\user or DOMAIN\\user.\n"},
  };
  // Each malformed launcher gets a file name of its own.
  int n = 0;
  for (const Case& c : cases) {
    std::wstring exe = build({{c.key, c.value}}, L"bad" + std::to_wstring(n++) + L".exe");
    // Every install word must refuse with the same line and exit code 1.
    for (const wchar_t* word : {L"/install", L"/install-auto", L"/install-and-start"}) {
      RunResult r = svc_.command(word, exe);
      EXPECT_EQ(r.out, c.line) << c.value;
      EXPECT_EQ(r.exitCode, 1u) << c.value;
    }
  }
  ManagerView v = view(svc_.name());
  EXPECT_TRUE(v.found);
  EXPECT_EQ(v.startType, static_cast<DWORD>(SERVICE_DEMAND_START));
  EXPECT_EQ(svc_.query().status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
}

// A virtual account names the service it is installed under, also when the
// name is typed after the command word.
TEST_F(InstallOptions, VirtualAccountOfTheServiceItself) {
  // The account names a service other than the fixture's. It is valid only because the install
  // names that same service after the command word.
  std::string other = svc_.name() + "v";
  std::wstring exe = build({{keys::kServiceAccount, "NT SERVICE\\" + other}}, L"virtual.exe");
  RunResult r = svc_.command(L"/install " + std::wstring(other.begin(), other.end()), exe);
  EXPECT_EQ(r.out, "Installed service '" + other + "'.\n");
  ManagerView v = view(other);
  EXPECT_EQ(v.account, L"NT SERVICE\\" + std::wstring(other.begin(), other.end()));
  // Removes the extra service so it does not outlive the test.
  svc_.command(L"/uninstall " + std::wstring(other.begin(), other.end()), exe);
}

}  // namespace
}  // namespace wendle::test

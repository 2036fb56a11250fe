// The calls an install makes for its options, recorded through the seam
// (Wine refuses delayed start and the failure-actions flag and keeps no
// failure actions, so these are seen here rather than in the manager), and a
// refused account, which Wine never refuses.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/ProcessState.h"
#include "base/win/Handles.h"
#include "service/win/InstallOptions.h"

namespace wendle::test {
namespace {

// One record per call through the seam; only the fields that the call's level carries are filled,
// and the rest keep their defaults.
struct Call {
  DWORD level = 0;  // 0: ChangeServiceConfigW
  std::wstring account, password, displayName;
  BOOL delayed = FALSE, nonCrash = FALSE;
  DWORD resetSeconds = 0, preShutdownMs = 0;
  bool rebootOrCommand = false;
  std::vector<SC_ACTION> actions;
};
// Shared by both recorders and every test, in call order. A nonzero refuseAccount makes an account
// change fail with that code; refuseLevel names the info level to fail.
std::vector<Call> calls;
DWORD refuseAccount = 0, refuseLevel = 0;

// Null strings are recorded as "(null)", so a test can tell an untouched value from an empty
// string such as the built-in account's password.
BOOL WINAPI recordChange(SC_HANDLE, DWORD, DWORD, DWORD, LPCWSTR, LPCWSTR, LPDWORD, LPCWSTR, LPCWSTR account,
                         LPCWSTR password, LPCWSTR displayName) {
  Call c;
  c.account = account ? account : L"(null)";
  c.password = password ? password : L"(null)";
  c.displayName = displayName ? displayName : L"(null)";
  calls.push_back(c);
  // Only a call that passes an account is refused, so a later display-name call, with a null
  // account, still succeeds.
  if (account && refuseAccount) {
    SetLastError(refuseAccount);
    return FALSE;
  }
  return TRUE;
}

// Copies out the one field that each level's structure holds; an unrecognised level is recorded
// with its level alone.
BOOL WINAPI recordChange2(SC_HANDLE, DWORD level, LPVOID info) {
  Call c;
  c.level = level;
  if (level == SERVICE_CONFIG_DELAYED_AUTO_START_INFO)
    c.delayed = static_cast<SERVICE_DELAYED_AUTO_START_INFO*>(info)->fDelayedAutostart;
  if (level == SERVICE_CONFIG_FAILURE_ACTIONS_FLAG)
    c.nonCrash = static_cast<SERVICE_FAILURE_ACTIONS_FLAG*>(info)->fFailureActionsOnNonCrashFailures;
  if (level == SERVICE_CONFIG_PRESHUTDOWN_INFO)
    c.preShutdownMs = static_cast<SERVICE_PRESHUTDOWN_INFO*>(info)->dwPreshutdownTimeout;
  if (level == SERVICE_CONFIG_FAILURE_ACTIONS) {
    auto* f = static_cast<SERVICE_FAILURE_ACTIONSW*>(info);
    c.resetSeconds = f->dwResetPeriod;
    c.rebootOrCommand = f->lpRebootMsg || f->lpCommand;
    // The actions array belongs to the caller, so its cActions entries are copied into the record.
    c.actions.assign(f->lpsaActions, f->lpsaActions + f->cActions);
  }
  calls.push_back(c);
  // The call is recorded before it is refused, so a refused level still shows in calls.
  if (level == refuseLevel) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  return TRUE;
}

const ServiceConfigCalls recording{recordChange, recordChange2};

class InstallCalls : public ::testing::Test {
 protected:
  // The globals outlive each test, so they are reset here; the options set every option, so a full
  // install makes six calls: account, display name, delayed start, failure actions, the
  // failure-actions flag and pre-shutdown.
  void SetUp() override {
    calls.clear();
    refuseAccount = refuseLevel = 0;
    options.delayedStart = true;
    // Each entry is a flag and a delay in milliseconds: restart after 5000 ms, then after 30000
    // ms, then no action, as traced into SC_ACTION_RESTART and SC_ACTION_NONE below.
    options.recovery.action[0] = {true, 5000};
    options.recovery.action[1] = {true, 30000};
    options.recovery.action[2] = {false, 0};
    options.recovery.count = 3;
    options.resetSeconds = 3600;
    options.displayName = L"Shown \u00e9";
    options.account = AccountKind::LocalService;
    options.accountName = L"NT AUTHORITY\\LocalService";
    options.stopBudgetSeconds = 30;
  }
  InstallOptions options;
};

TEST_F(InstallCalls, EveryOptionOnce) {
  // The recorders ignore the handle, so no real service is needed.
  ASSERT_TRUE(applyInstallOptions(nullptr, SERVICE_AUTO_START, options, recording));
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].account, L"NT AUTHORITY\\LocalService");
  EXPECT_EQ(calls[0].password, L"") << "a built-in account has no password";
  EXPECT_EQ(calls[1].displayName, L"Shown \u00e9");
  EXPECT_EQ(calls[1].account, L"(null)") << "the account is not touched again";
  EXPECT_EQ(calls[2].level, static_cast<DWORD>(SERVICE_CONFIG_DELAYED_AUTO_START_INFO));
  EXPECT_TRUE(calls[2].delayed);
  ASSERT_EQ(calls[3].level, static_cast<DWORD>(SERVICE_CONFIG_FAILURE_ACTIONS));
  EXPECT_EQ(calls[3].resetSeconds, 3600u);
  EXPECT_FALSE(calls[3].rebootOrCommand);
  ASSERT_EQ(calls[3].actions.size(), 3u);
  EXPECT_EQ(calls[3].actions[0].Type, SC_ACTION_RESTART);
  EXPECT_EQ(calls[3].actions[0].Delay, 5000u);
  EXPECT_EQ(calls[3].actions[1].Type, SC_ACTION_RESTART);
  EXPECT_EQ(calls[3].actions[1].Delay, 30000u);
  EXPECT_EQ(calls[3].actions[2].Type, SC_ACTION_NONE);
  EXPECT_EQ(calls[4].level, static_cast<DWORD>(SERVICE_CONFIG_FAILURE_ACTIONS_FLAG));
  EXPECT_TRUE(calls[4].nonCrash);
  EXPECT_EQ(calls[5].level, static_cast<DWORD>(SERVICE_CONFIG_PRESHUTDOWN_INFO));
  EXPECT_EQ(calls[5].preShutdownMs, preShutdownTimeoutMs(30));
  // The pre-shutdown timeout must exceed the 30 s stop budget, which is 30000 ms.
  EXPECT_GT(preShutdownTimeoutMs(30), 30000u);
}

TEST_F(InstallCalls, NothingForAbsentOptions) {
  // A default InstallOptions asks for nothing, so no call is made at all.
  ASSERT_TRUE(applyInstallOptions(nullptr, SERVICE_AUTO_START, InstallOptions{}, recording));
  EXPECT_TRUE(calls.empty());
  // Delayed start is for automatic start only.
  InstallOptions delayed;
  delayed.delayedStart = true;
  ASSERT_TRUE(applyInstallOptions(nullptr, SERVICE_DEMAND_START, delayed, recording));
  EXPECT_TRUE(calls.empty());
}

TEST_F(InstallCalls, UserAccountGetsItsPassword) {
  options.account = AccountKind::User;
  options.accountName = L"CORP\\svc";
  options.password = L"pa ss";
  ASSERT_TRUE(applyInstallOptions(nullptr, SERVICE_AUTO_START, options, recording));
  EXPECT_EQ(calls.at(0).account, L"CORP\\svc");
  EXPECT_EQ(calls.at(0).password, L"pa ss");
}

// A refused setting leaves the others; a refused account ends the install.
TEST_F(InstallCalls, RefusedSettings) {
  // A refused failure-actions level does not stop the settings after it: all six calls are still
  // made, and the install succeeds.
  refuseLevel = SERVICE_CONFIG_FAILURE_ACTIONS;
  ASSERT_TRUE(applyInstallOptions(nullptr, SERVICE_AUTO_START, options, recording));
  EXPECT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls.back().level, static_cast<DWORD>(SERVICE_CONFIG_PRESHUTDOWN_INFO));

  calls.clear();
  // The account call comes first, so refusing it leaves exactly one recorded call and a failed
  // result.
  refuseAccount = ERROR_INVALID_SERVICE_ACCOUNT;
  EXPECT_FALSE(applyInstallOptions(nullptr, SERVICE_AUTO_START, options, recording));
  EXPECT_EQ(calls.size(), 1u);
}

TEST(InstallService, RefusedAccountDeletesTheNewService) {
  // The process id keeps the name unique to this run.
  serviceName = "WendleRefused" + std::to_string(GetCurrentProcessId());
  InstallOptions options;
  options.account = AccountKind::User;
  options.accountName = L".\\nobody";
  options.password = L"x";
  refuseAccount = ERROR_INVALID_SERVICE_ACCOUNT;
  // The real manager creates the service and the seam refuses its account; exit code 1 is
  // expected, and the service must then be gone.
  EXPECT_EQ(commandInstallWith(SERVICE_DEMAND_START, true, options, recording), 1);
  // Reset at once, so that later tests are not refused.
  refuseAccount = 0;
  UniqueScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  ASSERT_TRUE(manager);
  UniqueScHandle service(OpenServiceA(manager.get(), serviceName.c_str(), SERVICE_QUERY_STATUS));
  // Read straight after OpenServiceA, before another call can change the last error.
  DWORD err = GetLastError();
  EXPECT_FALSE(service);
  EXPECT_EQ(err, static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

}  // namespace
}  // namespace wendle::test

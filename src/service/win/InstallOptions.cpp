/*
 * Reads the install settings from the configuration, checks them with the shared parsers, and
 * applies them to a service the install has just created. readInstallOptions runs before anything
 * changes: it parses delayed start, recovery actions, the reset period and the account, and reads
 * a password for a user account; the first error stops the chain and is printed.
 * applyInstallOptions then sets the account, the display name and the ChangeServiceConfig2W
 * settings through a ServiceConfigCalls table, so tests can record the calls. Only a refused
 * account fails the install. The stop budget also sizes the pre-shutdown timeout.
 */
#include "service/win/InstallOptions.h"

#include <cstdio>

#include "base/ConfigKeys.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "base/win/CodePages.h"
#include "payload/ConfigStore.h"

namespace wendle {
namespace {

// readLine stops reading at this many bytes, and whatever follows stays unread in the input.
constexpr DWORD kMaxPasswordBytes = 1024;

void refused(const char* setting, DWORD err) {
  std::printf("Could not set %s. Error code: %d\n", setting, static_cast<int>(err));
  std::fflush(stdout);
}

// One line of input, without its line end; false when it is empty (or the
// input ended) or does not convert. A console does not echo what is typed and
// gives its text in its own code page.
bool readLine(HANDLE input, std::wstring& line) {
  // GetConsoleMode succeeds only on a console handle, so a pipe or file is read as it is and its
  // mode is never touched.
  DWORD mode = 0;
  bool console = GetConsoleMode(input, &mode) != FALSE;
  // Echo is turned off so the password is not shown while it is typed; the saved mode is put back
  // after the read, whatever the read gave.
  if (console) SetConsoleMode(input, mode & ~ENABLE_ECHO_INPUT);
  char bytes[kMaxPasswordBytes];
  DWORD length = 0, got = 0;
  // One byte per ReadFile, so nothing past the line end is consumed. The loop ends at a newline,
  // end of input, a failed read or the size limit. Example: "secret\r\n" stops with length 7, the
  // '\r' included.
  while (length < kMaxPasswordBytes && ReadFile(input, bytes + length, 1, &got, nullptr) && got == 1 &&
         bytes[length] != '\n')
    ++length;
  // Drops the carriage return of a CRLF line end: length 7 becomes 6 for "secret".
  if (length != 0 && bytes[length - 1] == '\r') --length;
  if (console) SetConsoleMode(input, mode);
  // Console bytes are in the console's input code page; redirected input is taken as the ANSI code
  // page. An empty line counts as no password.
  return wideFromCodePage(console ? GetConsoleCP() : CP_ACP, std::string(bytes, length), line) && !line.empty();
}

}  // namespace

uint32_t configuredStopBudget() {
  std::string text = getConfigStringCopy(keys::kServiceStopBudget);
  const char* error = nullptr;
  // A refused value comes back as 0 with error set, the same result as no budget.
  uint32_t seconds = parseStopBudget(text, error);
  if (error) logMessage("stop budget %S ignored", text.c_str());
  return seconds;
}

DWORD preShutdownTimeoutMs(uint32_t stopBudgetSeconds) {
  // Example: a 30-second budget gives 30 * 1000 + 10000 = 40000 ms; the largest budget, 86400,
  // gives 86,410,000, which fits a DWORD.
  return stopBudgetSeconds * 1000 + kStopSpareMs;
}

bool readInstallOptions(InstallOptions& options, HANDLE input) {
  const char* error = nullptr;
  std::wstring name;
  // An absent key reads as the empty text.
  if (parseDelayedStart(getConfigStringCopy(keys::kServiceDelayedStart), options.delayedStart, error) &&
      parseRecoveryActions(getConfigStringCopy(keys::kServiceRecovery), options.recovery, error) &&
      parseResetSeconds(getConfigStringCopy(keys::kServiceFailureReset), options.resetSeconds, error)) {
    // The parsers run only until one fails and leaves error set. Account and service name are
    // converted from the ANSI code page, since classifyAccount compares wide strings. The password
    // is read only once the account is classified as User.
    if (!wideFromCodePage(CP_ACP, getConfigStringCopy(keys::kServiceAccount), options.accountName) ||
        !wideFromCodePage(CP_ACP, serviceName, name))
      error = "the account does not convert";
    else if (classifyAccount(options.accountName, name, options.account, error) &&
             options.account == AccountKind::User && !readLine(input, options.password))
      error = "a user account needs its password on standard input";
  }
  // On any error the options may be partly filled; false tells the caller not to apply them.
  if (error) {
    std::printf("Could not install service: %s.\n", error);
    std::fflush(stdout);
    return false;
  }
  // Filled only after the checks pass; a malformed stop budget does not fail the install but is
  // logged and becomes 0.
  options.displayName = getLocalizedMessage(keys::kMsgServiceDisplayName);
  options.stopBudgetSeconds = configuredStopBudget();
  return true;
}

DWORD installServiceType(bool interactive, const InstallOptions& options) {
  // Any account other than LocalSystem drops the interactive flag even when it was asked for.
  bool mayInteract = interactive && options.account == AccountKind::LocalSystem;
  return SERVICE_WIN32_OWN_PROCESS | (mayInteract ? SERVICE_INTERACTIVE_PROCESS : 0);
}

ServiceConfigCalls systemConfigCalls() {
  // ChangeServiceConfigW is linked directly. ChangeServiceConfig2W is looked up in the already
  // loaded advapi32, so it stays null where absent, and each use checks for that.
  ServiceConfigCalls calls{ChangeServiceConfigW, nullptr};
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  if (advapi)
    calls.changeConfig2 = reinterpret_cast<decltype(calls.changeConfig2)>(
        reinterpret_cast<void*>(GetProcAddress(advapi, "ChangeServiceConfig2W")));
  return calls;
}

bool applyInstallOptions(SC_HANDLE service, DWORD startType, const InstallOptions& options,
                         const ServiceConfigCalls& calls) {
  // LocalSystem is the account the service was created with, so only other accounts need a change.
  // SERVICE_NO_CHANGE and the nulls leave everything but account and password as they are.
  if (options.account != AccountKind::LocalSystem) {
    BOOL ok = calls.changeConfig(service, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, nullptr, nullptr,
                                 nullptr, nullptr, options.accountName.c_str(), options.password.c_str(), nullptr);
    DWORD err = GetLastError();
    if (!ok) {
      refused("account", err);
      // Returns before any other setting is made, so the caller can delete the service.
      return false;
    }
  }
  if (!options.displayName.empty()) {
    BOOL ok = calls.changeConfig(service, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, options.displayName.c_str());
    DWORD err = GetLastError();
    // A refused display name is only reported; the service name then stays its display name.
    if (!ok) refused("display name", err);
  }
  // Each optional setting: its name and its record for ChangeServiceConfig2W.
  auto change2 = [&](const char* setting, DWORD level, void* info) {
    // Without ChangeServiceConfig2W each setting is reported as refused with
    // ERROR_CALL_NOT_IMPLEMENTED, without calling anything.
    BOOL ok = calls.changeConfig2 && calls.changeConfig2(service, level, info);
    DWORD err = calls.changeConfig2 ? GetLastError() : ERROR_CALL_NOT_IMPLEMENTED;
    if (!ok) refused(setting, err);
  };
  if (options.delayedStart) {
    // Delayed start is honoured only with automatic start; any other start type gets a notice and
    // the setting is skipped.
    if (startType == SERVICE_AUTO_START) {
      SERVICE_DELAYED_AUTO_START_INFO delayed{TRUE};
      change2("delayed start", SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &delayed);
    } else {
      std::fputs("Delayed start needs automatic start; not set.\n", stdout);
    }
  }
  if (options.recovery.count != 0) {
    // The array holds kMaxRecoveryActions entries, the size of RecoveryActions' own array, so
    // count must stay within it.
    SC_ACTION actions[kMaxRecoveryActions];
    for (size_t i = 0; i < options.recovery.count; ++i) {
      const RecoveryAction& a = options.recovery.action[i];
      actions[i] = SC_ACTION{a.restart ? SC_ACTION_RESTART : SC_ACTION_NONE, a.delayMs};
    }
    SERVICE_FAILURE_ACTIONSW failure{};
    // The reset period is in seconds, 86400 by default when the configuration leaves it empty.
    failure.dwResetPeriod = options.resetSeconds;
    failure.cActions = static_cast<DWORD>(options.recovery.count);
    failure.lpsaActions = actions;
    change2("recovery actions", SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
    // A stop with a non-zero exit code counts as a failure too.
    SERVICE_FAILURE_ACTIONS_FLAG flag{TRUE};
    change2("failure actions flag", SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag);
  }
  if (options.stopBudgetSeconds != 0) {
    // Set only with a stop budget; without it the pre-shutdown timeout stays the system's.
    SERVICE_PRESHUTDOWN_INFO preShutdown{preShutdownTimeoutMs(options.stopBudgetSeconds)};
    change2("pre-shutdown timeout", SERVICE_CONFIG_PRESHUTDOWN_INFO, &preShutdown);
  }
  std::fflush(stdout);
  // True even when optional settings were refused; their lines are already printed.
  return true;
}

}  // namespace wendle

// The service options of the configuration: the stop budget, delayed start,
// recovery actions and the account. One set of rules for the launcher, which
// applies them at install and start, and the generator, which checks them
// when it builds. A parser that refuses a value points `error` at a fixed
// English reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wendle {

// Seconds the host gives the application after the stop line.
constexpr uint32_t kStopBudgetMaxSeconds = 86400;
// The budget in seconds; 0 for none (absent or "0": the host waits without a
// limit). A value that is no number or lies outside 1 to 86400 is 0 too, and
// error says why (it is null otherwise).
uint32_t parseStopBudget(const std::string& text, const char*& error);

// Delayed automatic start: "1" sets it, "" and "0" leave it clear.
bool parseDelayedStart(const std::string& text, bool& delayed, const char*& error);

struct RecoveryAction {
  bool restart = false;  // else no action
  uint32_t delayMs = 0;
};
constexpr size_t kMaxRecoveryActions = 3;
struct RecoveryActions {
  RecoveryAction action[kMaxRecoveryActions];
  size_t count = 0;
};
// Up to three "ACTION/DELAY_MS" separated by ";", ACTION "restart" or "none";
// empty text gives no actions.
bool parseRecoveryActions(const std::string& text, RecoveryActions& actions, const char*& error);

// Seconds without failure after which the failure count resets; empty text
// gives the default.
constexpr uint32_t kDefaultResetSeconds = 86400;
bool parseResetSeconds(const std::string& text, uint32_t& seconds, const char*& error);

enum class AccountKind { LocalSystem, LocalService, NetworkService, Virtual, User };
// The account a service runs as: "LocalSystem" (also the empty text),
// "NT AUTHORITY\LocalService", "NT AUTHORITY\NetworkService", "NT SERVICE\"
// and the service's own name (checked when serviceName is not empty), or a
// user account ".\user" or "DOMAIN\user". Names compare without regard to the
// case of ASCII letters, as Windows compares account names.
bool classifyAccount(const std::wstring& account, const std::wstring& serviceName, AccountKind& kind,
                     const char*& error);

// The options an install applies after it has created the service.
struct InstallOptions {
  bool delayedStart = false;
  RecoveryActions recovery;  // none: no failure actions are set
  uint32_t resetSeconds = kDefaultResetSeconds;
  std::wstring displayName;  // empty: the service name stays the display name
  AccountKind account = AccountKind::LocalSystem;
  std::wstring accountName;
  std::wstring password;  // user accounts only
  uint32_t stopBudgetSeconds = 0;
};

}  // namespace wendle

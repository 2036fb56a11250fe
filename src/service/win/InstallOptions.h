// The install options of the configuration: read and checked before an
// install changes anything, applied to the new service once it is created.
#pragma once

#include <windows.h>

#include "service/ServiceOptions.h"

namespace wendle {

// The stop budget of the configuration in seconds, 0 for none; a malformed
// value is logged and counts as none.
uint32_t configuredStopBudget();

// Reads the options (and, for a user account, the password as one line from
// input). A malformed value prints a line saying what is wrong and returns false.
bool readInstallOptions(InstallOptions& options, HANDLE input);

// The service type to create: interactive only for LocalSystem, the one
// account Windows lets run an interactive service.
DWORD installServiceType(bool interactive, const InstallOptions& options);

// The calls that change a service's configuration; tests record them.
struct ServiceConfigCalls {
  BOOL(WINAPI* changeConfig)
  (SC_HANDLE, DWORD, DWORD, DWORD, LPCWSTR, LPCWSTR, LPDWORD, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR);
  BOOL(WINAPI* changeConfig2)(SC_HANDLE, DWORD, LPVOID);  // null when the system has none
};
// ChangeServiceConfigW, and ChangeServiceConfig2W looked up at run time.
ServiceConfigCalls systemConfigCalls();

// Applies the options to a service just created with startType. A setting the
// system refuses prints "Could not set <setting>. Error code: <n>" and the
// others still apply; false when the account was refused (the caller then
// deletes the service).
bool applyInstallOptions(SC_HANDLE service, DWORD startType, const InstallOptions& options,
                         const ServiceConfigCalls& calls);

// commandInstall with the given calls for the configuration changes.
int commandInstallWith(int startType, bool interactive, const InstallOptions& options,
                       const ServiceConfigCalls& calls);

// Time the host needs after the stop budget: ending the job's processes and
// the last status report.
constexpr DWORD kStopSpareMs = 10000;
// How often the host reports progress while it waits out the budget.
constexpr DWORD kStopProgressMs = 1000;

// The pre-shutdown timeout that covers a stop budget: the budget and the time
// the host needs to end the processes and report.
DWORD preShutdownTimeoutMs(uint32_t stopBudgetSeconds);

}  // namespace wendle

// The single-instance guard on Windows: the named semaphore, the per-user
// process-id record and the raising of a running instance's windows.
// checkSingleInstance, a launch step, runs guardInstance with the launcher's
// own instance key.
#pragma once

#include <windows.h>

#include <string>

#include "instance/InstanceGuard.h"

namespace wendle {

// The launch step: returns when this instance may run; ends the launcher with 0 otherwise.
void checkSingleInstance();


// The instance key of this launcher: its own narrow path made full, lower-cased
// and with backslash runs collapsed.
std::string ownInstanceKey();

// The semaphore name before any number: namespace and sanitised instance key.
std::string semaphoreBase(const std::string& instanceKey);
// Whether another instance holds the single-instance semaphore; takes nothing.
bool otherInstanceHolds(const std::string& instanceKey);

// The guard for the given instance key, with settings keys 158, 10005 and 10007.
// Returns when this instance may run (instanceSemaphoreName then set, unless
// the name would not fit); ends the process with exitLauncher(0) when another
// instance holds the single-instance semaphore.
void guardInstance(const std::string& instanceKey);

// Writes this process's id as the REG_DWORD value named by the key under
// HKEY_CURRENT_USER "SOFTWARE\brackwater\wendle\pids\". Failures are only logged.
void recordProcessId(const std::string& instanceKey);
// The id recorded for the key; 0 when the key or value is missing or the value
// is not 4 bytes long.
DWORD readOtherProcessId(const std::string& instanceKey);

// Brings every visible top-level window of the process to the front, one after
// the other, restoring minimised ones when restore is set; an open modal dialog
// is put in front of its owner. Returns EnumWindows' result.
BOOL activateProcessWindows(DWORD processId, bool restore);

}  // namespace wendle

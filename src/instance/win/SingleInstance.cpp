#include "instance/win/SingleInstance.h"

#include <optional>

#include <aclapi.h>

#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "base/win/Handles.h"
#include "fs/Paths.h"
#include "fs/win/Security.h"
#include "instance/win/SingleInstance.h"
#include "payload/ConfigStore.h"

namespace wendle {
namespace {

constexpr const char* kPidsKey = "SOFTWARE\\brackwater\\wendle\\pids\\";
// The first instance may not have recorded its id yet: 50 more reads, 100 ms apart.
constexpr int kPidRetries = 50;
constexpr DWORD kPidRetryDelayMs = 100;

// The semaphore this instance holds. Never closed: the object marks the
// instance (or its number) for as long as the process lives.
HANDLE heldSemaphore = nullptr;

void logSemaphore(const std::string& name, DWORD error, HANDLE handle) {
  logMessage("semaphore name %S, code %d, value %p", name.c_str(), static_cast<int>(error), handle);
}

// A name that would outgrow its buffer is refused: the instance runs as a first
// instance without a semaphore, and the Java side gets no semaphore name.
void logNameTooLong(const std::string& base) {
  logError("semaphore name of more than %d bytes refused (%d bytes before the number): running without a semaphore",
           static_cast<int>(kSemaphoreNameLimit - 1), static_cast<int>(base.size()));
}

// The name the semaphore is created under: the name itself when the system
// takes it, else its shortened form (logged), so that a long path keeps its
// guard. A name that does not convert is kept: the system refuses it as before.
std::string systemObjectName(const std::string& name) {
  if (name.size() <= kObjectNameLimit) return name;  // never more UTF-16 units than bytes
  std::wstring wide;
  if (!fileApiToWide(name, wide)) return name;
  std::wstring fitted = shortenObjectName(wide);
  if (fitted.size() == wide.size()) return name;
  bool lossy = false;
  std::string narrow = toNarrow(fitted, &lossy);
  if (lossy) return name;
  logMessage("semaphore name %S is longer than the system takes: using %S", name.c_str(), narrow.c_str());
  return narrow;
}

void numberedInstance(const std::string& base) {
  UniqueHandle held;
  DWORD lastError = 0;
  std::string used;
  std::optional<std::string> name = claimNumberedName(base, [&](const std::string& candidate) {
    held.reset();  // that number belongs to another instance
    used = systemObjectName(candidate);
    HANDLE h = CreateSemaphoreA(nullptr, 1, 1, used.c_str());
    lastError = GetLastError();
    held.reset(h);
    return lastError == ERROR_ALREADY_EXISTS;
  });
  if (!name) {
    held.reset();
    logNameTooLong(base);
    return;
  }
  logSemaphore(used, lastError, held.get());
  instanceSemaphoreName = used;
  heldSemaphore = held.release();
}

// Anyone can create a semaphore of the name, which any account can work out
// from the executable's path: in a service process one made by an account
// other than its own, SYSTEM or Administrators does not stand for an instance.
bool madeByTrustedAccount(HANDLE semaphore) {
  if (!isServiceProcess) return true;
  std::string owner = ownerOfObject(semaphore, SE_KERNEL_OBJECT);
  if (isTrustedOwner(owner, processAccountSid(), false)) return true;
  logMessage("semaphore owner %S: not an instance", owner.c_str());
  return false;
}

}  // namespace

std::string ownInstanceKey() {
  return getFullPath(getModulePath(), false);
}

std::string semaphoreBase(const std::string& instanceKey) {
  return semaphoreNamespace(getConfigInt(keys::kGlobalSemaphore) != 0) +
         sanitiseInstanceKey(instanceKey, fileApiLeadBytePredicate());
}

bool otherInstanceHolds(const std::string& instanceKey) {
  std::optional<std::string> name = semaphoreName(semaphoreBase(instanceKey), std::nullopt);
  if (!name) return false;
  UniqueHandle semaphore(OpenSemaphoreA(SYNCHRONIZE, FALSE, name->c_str()));
  DWORD err = GetLastError();
  logSemaphore(*name, err, semaphore.get());
  return static_cast<bool>(semaphore);
}

void guardInstance(const std::string& instanceKey) {
  std::string base = semaphoreBase(instanceKey);
  if (getConfigInt(keys::kSingleInstance) == 0) {
    numberedInstance(base);
    return;
  }

  logMessage("single instance mode");
  std::optional<std::string> name = semaphoreName(base, std::nullopt);
  if (!name) {
    logNameTooLong(base);
    logMessage("single instance mode cannot hold without a semaphore: running as first instance");
    recordProcessId(instanceKey);
    return;
  }
  std::string used = systemObjectName(*name);
  UniqueHandle semaphore(CreateSemaphoreA(nullptr, 1, 1, used.c_str()));
  DWORD err = GetLastError();
  logSemaphore(used, err, semaphore.get());
  // A semaphore that could not be created at all (no access, say) also lets this instance run.
  if (err != ERROR_ALREADY_EXISTS || !madeByTrustedAccount(semaphore.get())) {
    instanceSemaphoreName = used;
    recordProcessId(instanceKey);
    heldSemaphore = semaphore.release();
    return;
  }

  semaphore.reset();
  DWORD other = readOtherProcessId(instanceKey);
  for (int i = 0; other == 0 && i < kPidRetries; ++i) {
    Sleep(kPidRetryDelayMs);
    other = readOtherProcessId(instanceKey);
  }
  logMessage("other pid %d", static_cast<int>(other));
  if (other != 0 && getConfigInt(keys::kRaiseFirstInstance) != 0) activateProcessWindows(other, true);
  logMessage("exiting");
  exitLauncher(0);
}

void checkSingleInstance() {
  guardInstance(ownInstanceKey());
}

void recordProcessId(const std::string& instanceKey) {
  HKEY raw = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, kPidsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &raw, nullptr);
  if (rc != ERROR_SUCCESS) {
    logMessage("RegCreateKeyExA failed (%d)", static_cast<int>(rc));
    return;
  }
  UniqueHkey key(raw);
  DWORD pid = GetCurrentProcessId();
  rc = RegSetValueExA(key.get(), instanceKey.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pid), sizeof pid);
  if (rc != ERROR_SUCCESS) logMessage("RegSetValueExA failed (%d)", static_cast<int>(rc));
}

DWORD readOtherProcessId(const std::string& instanceKey) {
  HKEY raw = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPidsKey, 0, KEY_READ, &raw) != ERROR_SUCCESS) return 0;
  UniqueHkey key(raw);
  DWORD pid = 0;
  DWORD size = sizeof pid;
  LONG rc = RegQueryValueExA(key.get(), instanceKey.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&pid), &size);
  return rc == ERROR_SUCCESS && size == sizeof pid ? pid : 0;
}

}  // namespace wendle

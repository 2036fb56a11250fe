// Room instance (above payload): the single-instance guard, the per-user
// process-id record and the raising of a running instance's windows.
//
// The single-instance guard: the semaphore name every launch holds, and the
// portable rules that build it. The Win32 side (checkSingleInstance, the
// per-user process-id record, window raising) is in instance/win/.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "fs/PathRules.h"
#include "base/Text.h"

namespace wendle {

// This instance's semaphore name (narrow, ANSI code page), set by
// checkSingleInstance on every launch it lets run and kept for the life of the
// process. Unset before the guard ran, and when the name would not fit its
// limit (the instance then runs without a semaphore). The JVM launch hands it
// to the Java side when set.
extern std::optional<std::string> instanceSemaphoreName;

// A semaphore name is held in a buffer of this many bytes, terminator included.
constexpr size_t kSemaphoreNameLimit = kTextBufferSize;
// The numbered scheme tries 0, 1, ... up to this number and no further.
constexpr uint32_t kHighestInstanceNumber = 100000;

// "Global\" when global, else "Local\".
std::string semaphoreNamespace(bool global);

// The instance key with every backslash and blank replaced by '_'. The second
// byte of a two-byte character is kept as it is, even when it is 0x5C. isLead
// tells the lead bytes of the key's code page (empty: none).
std::string sanitiseInstanceKey(const std::string& key, const LeadBytePredicate& isLead);

// base followed by the decimal number (when given); nothing when the result
// and its terminator would not fit kSemaphoreNameLimit.
std::optional<std::string> semaphoreName(const std::string& base, std::optional<uint32_t> number);

// The system takes object names (namespace included) of at most this many
// UTF-16 units: MAX_PATH with the terminator.
constexpr size_t kObjectNameLimit = 259;

// A name the system accepts, the same for every start with the same name: a
// longer name keeps its head and gets "~" and 16 hexadecimal digits of a hash
// of the whole name in place of its tail, kObjectNameLimit units in all (a
// surrogate pair is never cut). A name within the limit comes back unchanged.
std::wstring shortenObjectName(const std::wstring& name);

// Tries to create a semaphore of the given name; true when one of that name
// already existed. The caller keeps (or closes) what it created.
using SemaphoreAttempt = std::function<bool(const std::string& name)>;

// The numbered scheme: tries base + 0, base + 1, ... while the attempt reports
// an existing semaphore and the number is below kHighestInstanceNumber, and
// returns the name of the last attempt. Nothing when a name would not fit
// (that name is not attempted).
std::optional<std::string> claimNumberedName(const std::string& base, const SemaphoreAttempt& attempt);

}  // namespace wendle

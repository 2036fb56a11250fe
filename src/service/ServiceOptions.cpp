/*
 * Parses and checks the service install options from their text forms: stop budget, delayed start,
 * recovery actions, reset time and account. Numbers go through one strict decimal parser. Account
 * names are split at the first backslash and matched against the built-in names with ASCII-only
 * case folding. Each parser reports a failure through an error text that the caller prints.
 */
#include "service/ServiceOptions.h"

#include <cstring>
#include <cwchar>

namespace wendle {
namespace {

// Decimal digits only (no sign, no blanks), within 32 bits.
bool parseUnsigned(const char* p, const char* end, uint32_t& value) {
  // At most ten digits, so the 64-bit sum cannot overflow; "4294967295" passes, "4294967296" fails
  // the check below, and leading zeros are accepted ("007" gives 7).
  if (p == end || end - p > 10) return false;
  uint64_t v = 0;
  for (; p != end; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (v > UINT32_MAX) return false;
  // value is written only on success, so a caller's preset survives a failed parse.
  value = static_cast<uint32_t>(v);
  return true;
}

bool parseUnsigned(const std::string& text, uint32_t& value) {
  return parseUnsigned(text.data(), text.data() + text.size(), value);
}

wchar_t foldAscii(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool sameNoCase(const wchar_t* a, size_t n, const wchar_t* b, size_t bn) {
  if (n != bn) return false;
  for (size_t i = 0; i < n; ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

// name: ASCII, compared without regard to case.
bool isName(const wchar_t* a, size_t n, const char* name) {
  size_t i = 0;
  for (; i < n && name[i]; ++i)
    if (foldAscii(a[i]) != foldAscii(static_cast<wchar_t>(name[i]))) return false;
  // Both must end together: neither "LocalSystemX" nor "Local" matches "LocalSystem".
  return i == n && !name[i];
}

// A part of an account name: not empty, no second backslash. Windows judges
// the rest when the install applies the account.
bool validAccountPart(const wchar_t* p, size_t n) {
  // Only a backslash within the first n characters counts; one further on belongs to the next
  // part.
  const wchar_t* backslash = std::wcschr(p, L'\\');
  return n != 0 && (!backslash || backslash >= p + n);
}

}  // namespace

uint32_t parseStopBudget(const std::string& text, const char*& error) {
  error = nullptr;
  uint32_t seconds = 0;
  // Only an empty text or exactly "0" means no budget; "00" parses to zero and is refused below.
  if (text.empty() || text == "0") return 0;
  if (!parseUnsigned(text, seconds) || seconds == 0 || seconds > kStopBudgetMaxSeconds) {
    error = "the stop budget is 1 to 86400 seconds";
    return 0;
  }
  return seconds;
}

bool parseDelayedStart(const std::string& text, bool& delayed, const char*& error) {
  delayed = text == "1";
  if (delayed || text.empty() || text == "0") return true;
  error = "delayed start is 1 or 0";
  return false;
}

bool parseRecoveryActions(const std::string& text, RecoveryActions& actions, const char*& error) {
  actions.count = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  // The loop runs once more after a ';' that ends the text, so "restart/1000;" meets an empty
  // part, breaks and is refused.
  while (p != end || actions.count != 0) {
    const char* stop = p;
    while (stop != end && *stop != ';') ++stop;
    const char* slash = p;
    while (slash != stop && *slash != '/') ++slash;
    RecoveryAction a;
    size_t n = static_cast<size_t>(slash - p);
    a.restart = n == 7 && std::memcmp(p, "restart", 7) == 0;
    bool none = n == 4 && std::memcmp(p, "none", 4) == 0;
    // A part needs a slash, an action of exactly restart or none, and a delay;
    // "restart/60000;none/0" gives two actions, and a part beyond kMaxRecoveryActions ends the
    // loop as a failure.
    if (slash == stop || !(a.restart || none) || !parseUnsigned(slash + 1, stop, a.delayMs) ||
        actions.count == kMaxRecoveryActions)
      break;
    actions.action[actions.count++] = a;
    if (stop == end) return true;
    p = stop + 1;
  }
  // Reached only through a break or an empty text; count may still hold the actions parsed before
  // the failing part.
  if (text.empty()) return true;
  error = "recovery is up to three restart/MILLISECONDS or none/MILLISECONDS, separated by \";\"";
  return false;
}

bool parseResetSeconds(const std::string& text, uint32_t& seconds, const char*& error) {
  seconds = kDefaultResetSeconds;
  // seconds keeps the default when the text is empty or fails to parse.
  if (text.empty() || parseUnsigned(text, seconds)) return true;
  error = "the reset time is a number of seconds";
  return false;
}

bool classifyAccount(const std::wstring& account, const std::wstring& serviceName, AccountKind& kind,
                     const char*& error) {
  kind = AccountKind::LocalSystem;
  const wchar_t* a = account.c_str();
  size_t n = account.size();
  if (n == 0 || isName(a, n, "LocalSystem")) return true;
  const wchar_t* slash = std::wcschr(a, L'\\');
  // With no backslash the whole text is the domain part and the user part is empty, so a bare
  // "bob" fails the shape check below.
  size_t domainLength = slash ? static_cast<size_t>(slash - a) : n;
  const wchar_t* user = slash ? slash + 1 : a + n;
  size_t userLength = static_cast<size_t>(a + n - user);
  if (isName(a, domainLength, "NT AUTHORITY")) {
    bool local = isName(user, userLength, "LocalService");
    if (local || isName(user, userLength, "NetworkService")) {
      kind = local ? AccountKind::LocalService : AccountKind::NetworkService;
      return true;
    }
    // "NT AUTHORITY\Foo" thus falls to the general error, since the cleared slash fails the last
    // check.
    slash = nullptr;  // no other NT AUTHORITY account: the shape is wrong
  }
  if (isName(a, domainLength, "NT SERVICE")) {
    // With an empty serviceName any non-empty user part is accepted; otherwise it must equal the
    // service name, ignoring ASCII case.
    if (!validAccountPart(user, userLength) ||
        (!serviceName.empty() && !sameNoCase(user, userLength, serviceName.c_str(), serviceName.size()))) {
      error = "a virtual account is NT SERVICE\\<this service>";
      return false;
    }
    kind = AccountKind::Virtual;
    return true;
  }
  // ".\bob" and "DOMAIN\bob" pass; "a\b\c" fails because its user part holds a second backslash.
  if (!slash || !validAccountPart(a, domainLength) || !validAccountPart(user, userLength)) {
    error = "the account is LocalSystem, NT AUTHORITY\\LocalService or \\NetworkService, NT SERVICE\\<service>, "
            ".\\user or DOMAIN\\user";
    return false;
  }
  kind = AccountKind::User;
  return true;
}

}  // namespace wendle

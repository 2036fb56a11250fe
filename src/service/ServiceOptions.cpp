#include "service/ServiceOptions.h"

namespace wendle {
namespace {

// Decimal digits only (no sign, no blanks), within 32 bits.
bool parseUnsigned(const std::string& text, uint32_t& value) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > UINT32_MAX) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

wchar_t foldAscii(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool equalsNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

// Characters Windows does not allow in account and domain names.
bool validAccountPart(const std::wstring& part) {
  if (part.empty()) return false;
  for (wchar_t c : part)
    if (c < 0x20 || std::wstring(L"\"/\\[]:;|=,+*?<>@").find(c) != std::wstring::npos) return false;
  return true;
}

}  // namespace

uint32_t parseStopBudget(const std::string& text, std::string& error) {
  error.clear();
  uint32_t seconds = 0;
  if (text.empty() || text == "0") return 0;
  if (!parseUnsigned(text, seconds) || seconds == 0 || seconds > kStopBudgetMaxSeconds) {
    error = "the stop budget must be a number of seconds from 1 to 86400";
    return 0;
  }
  return seconds;
}

bool parseDelayedStart(const std::string& text, bool& delayed, std::string& error) {
  delayed = text == "1";
  if (delayed || text.empty() || text == "0") return true;
  error = "delayed start must be 1 or 0";
  return false;
}

bool parseRecoveryActions(const std::string& text, std::vector<RecoveryAction>& actions, std::string& error) {
  actions.clear();
  if (text.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(';', start);
    std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t slash = item.find('/');
    std::string action = item.substr(0, slash);
    RecoveryAction a;
    a.restart = action == "restart";
    if (slash == std::string::npos || (!a.restart && action != "none") ||
        !parseUnsigned(item.substr(slash + 1), a.delayMs)) {
      error = "recovery action \"" + item + "\" is not restart/MILLISECONDS or none/MILLISECONDS";
      return false;
    }
    if (actions.size() == kMaxRecoveryActions) {
      error = "at most three recovery actions";
      return false;
    }
    actions.push_back(a);
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

bool parseResetSeconds(const std::string& text, uint32_t& seconds, std::string& error) {
  seconds = kDefaultResetSeconds;
  if (text.empty() || parseUnsigned(text, seconds)) return true;
  error = "the failure count reset must be a number of seconds";
  return false;
}

bool classifyAccount(const std::wstring& account, const std::wstring& serviceName, AccountKind& kind,
                     std::string& error) {
  kind = AccountKind::LocalSystem;
  if (account.empty() || equalsNoCase(account, L"LocalSystem")) return true;
  size_t slash = account.find(L'\\');
  std::wstring domain = account.substr(0, slash);
  std::wstring user = slash == std::wstring::npos ? std::wstring() : account.substr(slash + 1);
  if (equalsNoCase(domain, L"NT AUTHORITY")) {
    if (equalsNoCase(user, L"LocalService")) {
      kind = AccountKind::LocalService;
      return true;
    }
    if (equalsNoCase(user, L"NetworkService")) {
      kind = AccountKind::NetworkService;
      return true;
    }
    error = "the NT AUTHORITY accounts are NT AUTHORITY\\LocalService and NT AUTHORITY\\NetworkService";
    return false;
  }
  if (equalsNoCase(domain, L"NT SERVICE")) {
    if (!validAccountPart(user) || (!serviceName.empty() && !equalsNoCase(user, serviceName))) {
      error = "a virtual account is NT SERVICE\\ followed by the service's own name";
      return false;
    }
    kind = AccountKind::Virtual;
    return true;
  }
  if (slash == std::wstring::npos || !validAccountPart(domain) || !validAccountPart(user)) {
    error = "the account must be LocalSystem, NT AUTHORITY\\LocalService, NT AUTHORITY\\NetworkService, "
            "NT SERVICE\\<service name>, .\\user or DOMAIN\\user";
    return false;
  }
  kind = AccountKind::User;
  return true;
}

}  // namespace wendle

// Helpers shared by the guard's Windows scenarios: instance keys and semaphore
// names as the launcher builds them, and the per-user process-id record.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/win/Handles.h"
#include "support/Scenario.h"

namespace wendle::test {

inline constexpr const char* kPidsKey = "SOFTWARE\\brackwater\\wendle\\pids\\";

inline std::string ansi(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

// The instance key of a launcher at this full path: lower case, narrow. The
// second byte of a double-byte character is left as it is.
inline std::string instanceKeyOf(const std::wstring& exe) {
  std::string key = ansi(exe);
  for (size_t i = 0; i < key.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(key[i]))) {
      ++i;
    } else if (key[i] >= 'A' && key[i] <= 'Z') {
      key[i] = static_cast<char>(key[i] - 'A' + 'a');
    }
  }
  return key;
}

// Backslashes and blanks as '_', double-byte characters kept whole.
inline std::string sanitised(std::string key) {
  for (size_t i = 0; i < key.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(key[i]))) {
      ++i;
    } else if (key[i] == '\\' || key[i] == ' ') {
      key[i] = '_';
    }
  }
  return key;
}

// Byte by byte, as the log's "%S" shows narrow text.
inline std::wstring widened(const std::string& s) {
  std::wstring w;
  for (char c : s) w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return w;
}

inline void writePid(const std::string& key, DWORD pid) {
  HKEY raw = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kPidsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr) !=
      ERROR_SUCCESS)
    return;
  UniqueHkey k(raw);
  RegSetValueExA(k.get(), key.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pid), sizeof pid);
}

inline DWORD readPid(const std::string& key) {
  HKEY raw = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPidsKey, 0, KEY_READ, &raw) != ERROR_SUCCESS) return 0;
  UniqueHkey k(raw);
  DWORD pid = 0, size = sizeof pid;
  LONG rc = RegQueryValueExA(k.get(), key.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&pid), &size);
  return rc == ERROR_SUCCESS ? pid : 0;
}

inline void deletePid(const std::string& key) {
  HKEY raw = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPidsKey, 0, KEY_SET_VALUE, &raw) != ERROR_SUCCESS) return;
  UniqueHkey k(raw);
  RegDeleteValueA(k.get(), key.c_str());
}

inline std::vector<std::wstring> linesOf(const std::wstring& text) {
  RunResult r;
  r.log = text;
  return r.logLines();
}

inline bool hasLineStartingWith(const std::vector<std::wstring>& lines, const std::wstring& prefix) {
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace wendle::test

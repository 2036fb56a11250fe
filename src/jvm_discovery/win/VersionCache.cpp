// The per-user version cache: one key per canonical java executable, guarded
// by the executable's last-write time, so a known runtime is not run again.
#include <windows.h>

#include <cstring>
#include <vector>

#include "base/win/Handles.h"
#include "fs/Paths.h"
#include "jvm_discovery/win/Discovery.h"

namespace wendle {
namespace {
constexpr const char* kCacheRoot = "SOFTWARE\\brackwater\\wendle\\jvms\\";
}  // namespace

std::string versionCacheKey(const std::string& javaExe) {
  // Replaced character by character: in a double-byte code page a second byte
  // may be 0x5C and must stay.
  std::wstring wide = toWide(javaExe);
  if (wide.empty() && !javaExe.empty()) return std::string();
  for (wchar_t& c : wide)
    if (c == L'\\') c = L'/';
  bool lossy = false;
  std::string narrow = toNarrow(wide, &lossy);
  if (lossy || (narrow.empty() && !wide.empty())) return std::string();
  return kCacheRoot + narrow;
}

bool readVersionCache(const std::string& javaExe, uint64_t lastWrite, std::string& version) {
  std::string keyPath = versionCacheKey(javaExe);
  if (keyPath.empty()) return false;
  HKEY raw = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
  UniqueHkey key(raw);

  unsigned char stamp[8] = {};
  DWORD size = sizeof stamp;
  if (RegQueryValueExA(key.get(), "LastWriteTime", nullptr, nullptr, stamp, &size) != ERROR_SUCCESS ||
      size != sizeof stamp)
    return false;
  unsigned char expected[8];
  std::memcpy(expected, &lastWrite, sizeof expected);  // low then high 32 bits, little-endian
  if (std::memcmp(stamp, expected, sizeof stamp) != 0) return false;

  std::vector<char> buffer(kVersionTextLimit);
  size = static_cast<DWORD>(buffer.size());
  if (RegQueryValueExA(key.get(), "Version", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  // Stored without terminator: the text needs room for one within the buffer.
  if (size > 0 && buffer[size - 1] != '\0' && size >= buffer.size()) return false;
  std::string text(buffer.data(), size);
  text.resize(std::strlen(text.c_str()));
  if (!isUsableCachedVersion(text)) return false;
  version = text;
  return true;
}

void writeVersionCache(const std::string& javaExe, uint64_t lastWrite, const std::string& version) {
  std::string keyPath = versionCacheKey(javaExe);
  if (keyPath.empty()) return;
  HKEY raw = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr) !=
      ERROR_SUCCESS)
    return;
  UniqueHkey key(raw);
  unsigned char stamp[8];
  std::memcpy(stamp, &lastWrite, sizeof stamp);
  RegSetValueExA(key.get(), "LastWriteTime", 0, REG_BINARY, stamp, sizeof stamp);
  RegSetValueExA(key.get(), "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.data()),
                 static_cast<DWORD>(version.size()));
}

}  // namespace wendle

#include "fs/TempDir.h"

#include <windows.h>

#include <ntsecapi.h>  // RtlGenRandom

#include <cstdlib>
#include <vector>

#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "base/win/BufferCall.h"
#include "base/win/Handles.h"
#include "fs/Paths.h"
#include "fs/win/Security.h"

namespace wendle {
namespace {

// A service must not put its files where another account decides what
// happens to them. While the log starts up the line goes nowhere.
bool ownedByAnotherAccount(const std::wstring& dir) {
  std::string owner;
  if (!isServiceProcess || (readAccess(dir, owner, nullptr, nullptr) && isTrustedOwner(owner, processAccountSid(), true)))
    return false;
  logMessage("%s skipped: another account owns it", dir.c_str());
  return true;
}

// Narrow and wide twins of the calls and texts the candidate walk uses.
struct NarrowApi {
  using Char = char;
  using Text = std::string;
  static constexpr const char* kUserProfile = "USERPROFILE";
  static constexpr const char* kHomeDrive = "HOMEDRIVE";
  static constexpr const char* kHomePath = "HOMEPATH";
  static constexpr const char* kLocalTemp = "\\AppData\\Local\\Temp";
  static constexpr const char* kWindowsTemp = "\\temp";
  static constexpr const char* kCTemp = "c:\\temp";
  static constexpr const char* kCTmp = "c:\\tmp";
  static DWORD tempPath(char* b, DWORD n) { return GetTempPathA(n, b); }
  static DWORD windowsDir(char* b, DWORD n) { return GetWindowsDirectoryA(b, n); }
  static DWORD env(const char* name, char* b, DWORD n) { return GetEnvironmentVariableA(name, b, n); }
  static bool usable(const Text& d, bool create, bool ansi) { return isUsableTempDir(d, create, ansi); }
  static bool foreign(const Text& d) { return ownedByAnotherAccount(toWide(d)); }
  static BOOL makeDir(const Text& d) { return CreateDirectoryA(d.c_str(), nullptr); }
  static BOOL removeDir(const Text& d) { return RemoveDirectoryA(d.c_str()); }
  static bool exists(const Text& d) { return fileExists(d); }
  static Text number(unsigned n) { return formatA("%u", n); }
};
struct WideApi {
  using Char = wchar_t;
  using Text = std::wstring;
  static constexpr const wchar_t* kUserProfile = L"USERPROFILE";
  static constexpr const wchar_t* kHomeDrive = L"HOMEDRIVE";
  static constexpr const wchar_t* kHomePath = L"HOMEPATH";
  static constexpr const wchar_t* kLocalTemp = L"\\AppData\\Local\\Temp";
  static constexpr const wchar_t* kWindowsTemp = L"\\temp";
  static constexpr const wchar_t* kCTemp = L"c:\\temp";
  static constexpr const wchar_t* kCTmp = L"c:\\tmp";
  static DWORD tempPath(wchar_t* b, DWORD n) { return GetTempPathW(n, b); }
  static DWORD windowsDir(wchar_t* b, DWORD n) { return GetWindowsDirectoryW(b, n); }
  static DWORD env(const wchar_t* name, wchar_t* b, DWORD n) { return GetEnvironmentVariableW(name, b, n); }
  static bool usable(const Text& d, bool create, bool ansi) { return isUsableTempDirW(d, create, ansi); }
  static bool foreign(const Text& d) { return ownedByAnotherAccount(d); }
  static BOOL makeDir(const Text& d) { return CreateDirectoryW(d.c_str(), nullptr); }
  static BOOL removeDir(const Text& d) { return RemoveDirectoryW(d.c_str()); }
  static bool exists(const Text& d) { return fileExistsW(d); }
  static Text number(unsigned n) { return formatW(L"%u", n); }
};

// A number from the system's random source: names drawn from it cannot be
// foreseen from the time of a start.
unsigned randomNumber() {
  unsigned value = 0;
  if (!RtlGenRandom(&value, sizeof value)) value = GetTickCount() ^ (GetCurrentProcessId() << 16);
  return value;
}

// The test directory: the fixed name, or, when something of that name is there
// and cannot be removed (not an empty leftover), a name of this call's own, so
// that nobody can make a candidate fail by planting that name.
template <typename Api, typename Text>
bool writable(const Text& dir, const Text& fixedName) {
  // The candidate is used as it is: one ending in a backslash gives two in a
  // row, which Windows accepts.
  Text test = dir + fixedName;
  // A leftover from an interrupted run goes when it is empty; anything else is left alone.
  Api::removeDir(test);
  BOOL made = Api::makeDir(test);
  DWORD err = GetLastError();
  if (!made && err == ERROR_ALREADY_EXISTS) {
    test += Api::number(randomNumber());
    made = Api::makeDir(test);
  }
  if (!made) return false;
  bool found = Api::exists(test);
  Api::removeDir(test);
  return found;
}

// A source that fails or whose answer would not fit the path limit skips the
// candidate; the failure itself is not worth a log line.
template <typename Char, typename Fn>
bool fetch(std::basic_string<Char>& out, Fn fn) {
  return callWithBuffer(out, fn, static_cast<DWORD>(kTempPathLimit));
}

// Where a candidate comes from.
enum class Source : unsigned char { TempPath, ProfileTemp, Home, WindowsTemp, CTemp, CTmp, WindowsDir };

struct Candidate {
  Source source;
  bool create;
  bool ansiTest;
};

// The eleven candidates in order.
constexpr Candidate kCandidates[] = {
    {Source::TempPath, true, true},        // 1
    {Source::ProfileTemp, false, true},    // 2
    {Source::Home, false, true},           // 3
    {Source::WindowsTemp, false, false},   // 4
    {Source::CTemp, false, false},         // 5
    {Source::CTmp, false, false},          // 6
    {Source::WindowsDir, false, false},    // 7
    {Source::CTmp, true, false},           // 8
    {Source::TempPath, true, false},       // 9
    {Source::ProfileTemp, false, false},   // 10
    {Source::Home, false, false},          // 11
};

template <typename Api>
bool env(const typename Api::Char* name, typename Api::Text& out) {
  return fetch(out, [name](typename Api::Char* b, DWORD n) { return Api::env(name, b, n); });
}

// The candidate's directory; false when its source fails or the result would
// not fit the path limit.
template <typename Api>
bool candidateDir(Source source, typename Api::Text& out) {
  typename Api::Text part;
  switch (source) {
    case Source::TempPath:
      return fetch(out, Api::tempPath);
    case Source::WindowsDir:
      return fetch(out, Api::windowsDir);
    case Source::ProfileTemp:
      if (!env<Api>(Api::kUserProfile, out)) return false;
      out += Api::kLocalTemp;
      break;
    case Source::Home:
      // Both must exist.
      if (!env<Api>(Api::kHomeDrive, out) || !env<Api>(Api::kHomePath, part)) return false;
      out += part;
      break;
    case Source::WindowsTemp:
      if (!fetch(out, Api::windowsDir)) return false;
      out += Api::kWindowsTemp;
      break;
    case Source::CTemp:
      out = Api::kCTemp;
      break;
    case Source::CTmp:
      out = Api::kCTmp;
      break;
  }
  return out.size() < kTempPathLimit;
}

// The first candidate that passes wins. Empty when none does.
template <typename Api>
typename Api::Text chooseFrom() {
  using Text = typename Api::Text;
  for (const Candidate& c : kCandidates) {
    Text dir;
    if (!candidateDir<Api>(c.source, dir)) continue;
    if (Api::usable(dir, c.create, c.ansiTest) && !Api::foreign(dir)) return dir;
  }
  return Text();
}

}  // namespace

bool isWritableDir(const std::string& dir) { return writable<NarrowApi>(dir, std::string("\\wdl_w_testdir")); }

bool isWritableDirW(const std::wstring& dir) { return writable<WideApi>(dir, std::wstring(L"\\wdl_w_testdir")); }

bool isUsableTempDir(const std::string& dir, bool create, bool ansiTest) {
  if (dir.empty()) return false;
  // Only the last component can be created; an existing directory is fine.
  if (create) CreateDirectoryA(dir.c_str(), nullptr);
  if (ansiTest) {
    // The narrow functions put "?" for every character the code page cannot
    // represent. When the long form cannot be had, the path itself is judged.
    std::string longForm;
    if (!fetch(longForm, [&](char* b, DWORD n) { return GetLongPathNameA(dir.c_str(), b, n); })) longForm = dir;
    if (longForm.find('?') != std::string::npos) return false;
  }
  return isWritableDir(dir);
}

bool isUsableTempDirW(const std::wstring& dir, bool create, bool ansiTest) {
  if (dir.empty()) return false;
  if (create) CreateDirectoryW(dir.c_str(), nullptr);
  if (ansiTest) {
    std::wstring longForm;
    if (!fetch(longForm, [&](wchar_t* b, DWORD n) { return GetLongPathNameW(dir.c_str(), b, n); }))
      longForm = dir;
    if (longForm.find(L'?') != std::wstring::npos) return false;
  }
  return isWritableDirW(dir);
}

std::string chooseTempDir() {
  std::string dir = chooseFrom<NarrowApi>();
  if (dir.empty()) failWithMessage(keys::kMsgNoTempDir, static_cast<const char*>(nullptr));
  return dir;
}

std::wstring chooseTempDirW(bool failWhenNone) {
  std::wstring dir = chooseFrom<WideApi>();
  if (dir.empty() && failWhenNone) failWithMessage(keys::kMsgNoTempDir, static_cast<const char*>(nullptr));
  return dir;
}

bool createNewFile(const std::string& path, uint32_t& lastError) {
  UniqueFile f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  lastError = GetLastError();
  return static_cast<bool>(f);
}

std::string reserveFallbackName(const std::string& dirWithSeparator, const ExclusiveCreateFn& create) {
  for (int draw = 0; draw < kFallbackDraws; ++draw) {
    std::string name = formatA("%swdl%d", dirWithSeparator.c_str(), static_cast<int>(randomNumber() % 32768));
    uint32_t err = 0;
    if (create(name, err)) return name;
    // Only a name that is taken is worth another draw.
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
      logMessage("could not create %S (%d)", name.c_str(), static_cast<int>(err));
      return std::string();
    }
  }
  logMessage("no free temporary file name in %S", dirWithSeparator.c_str());
  return std::string();
}

std::string makeTempFileName() {
  std::string tempPath = chooseTempDir();
  logMessage("tempPath is %S", tempPath.c_str());
  std::string out;
  std::vector<char> buf(MAX_PATH + 1);  // GetTempFileNameA writes at most MAX_PATH characters
  UINT unique = GetTempFileNameA(tempPath.c_str(), "wdl", 0, buf.data());
  DWORD err = GetLastError();
  if (unique != 0) {
    out = buf.data();
  } else {
    logMessage("GetTempFileName failed (last error %d)", static_cast<int>(err));
    if (!tempPath.empty() && tempPath.back() != '\\' && tempPath.back() != '/') tempPath += '\\';
    out = reserveFallbackName(tempPath, createNewFile);
  }
  logMessage("tempFile is %S", out.c_str());
  return out;
}

}  // namespace wendle

// The candidate walk, driven through the environment of this process: TMP and
// TEMP feed GetTempPath, USERPROFILE, HOMEDRIVE and HOMEPATH the later candidates.
#include "fs/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/ProcessState.h"
#include "fs/Paths.h"

namespace wendle {
namespace {

std::optional<std::wstring> getEnv(const wchar_t* name) {
  wchar_t buf[32768];
  DWORD n = GetEnvironmentVariableW(name, buf, 32768);
  if (n == 0 || n >= 32768) return std::nullopt;
  return std::wstring(buf, n);
}

// A variable that is unset, or set but empty, reads as 0 here and comes back as nullopt; a value
// too long for the 32768-unit buffer is treated the same way.
void setEnv(const wchar_t* name, const std::optional<std::wstring>& value) {
  SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
}

// Passing a null value deletes the variable, which is how TearDown puts back a variable that was
// unset before the test.
void removeTree(const std::wstring& dir) {
  WIN32_FIND_DATAW e;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &e);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring n = e.cFileName;
      if (n == L"." || n == L"..") continue;
      std::wstring child = dir + L"\\" + n;
      if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(child);
      else DeleteFileW(child.c_str());
    } while (FindNextFileW(h, &e));
    FindClose(h);
  }
  // Goes depth-first, removing files before their folder, and ignores every failure. SetUp calls
  // it before creating base_, so a tree left by an earlier run with the same process id cannot
  // make CreateDirectoryW fail.
  RemoveDirectoryW(dir.c_str());
}

// Returns names in the order FindFirstFileW gives them, and an empty vector when the folder is
// missing. The tests compare it only with one-name lists, so that order never matters.
std::vector<std::wstring> listNames(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW e;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &e);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring n = e.cFileName;
    if (n != L"." && n != L"..") names.push_back(n);
  } while (FindNextFileW(h, &e));
  FindClose(h);
  return names;
}

bool isDir(const std::wstring& p) {
  DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string narrow(const std::wstring& w) { return toNarrow(w, nullptr); }

// Each test starts from the same state. TMP and TEMP both name a file, so the first candidate
// fails. The three home variables are unset, so the next two candidates do not exist. The Windows
// temp folder is made if it is missing, so the walk ends there.
class TempDirWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before anything is changed, so TearDown restores the values the process started with.
    for (const wchar_t* n : kNames) saved_[n] = getEnv(n);
    wchar_t buf[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    ASSERT_GT(n, 0u);
    base_ = std::wstring(buf, n) + L"wendle-tempdir-" + std::to_wstring(GetCurrentProcessId());
    removeTree(base_);
    ASSERT_TRUE(CreateDirectoryW(base_.c_str(), nullptr));
    // Candidate 1 fails unless a test says otherwise: TMP names a file.
    blocked_ = base_ + L"\\a-file";
    HANDLE f = CreateFileW(blocked_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
    // GetTempPath consults TMP first and then TEMP, so both must point at the file to block the
    // first candidate.
    setEnv(L"TMP", blocked_);
    setEnv(L"TEMP", blocked_);
    for (const wchar_t* n : {L"USERPROFILE", L"HOMEDRIVE", L"HOMEPATH"}) setEnv(n, std::nullopt);
    wchar_t win[MAX_PATH + 1];
    // CreateDirectoryW below fails quietly when the folder already exists. Only the code-page test
    // asserts that it is actually there.
    UINT w = GetWindowsDirectoryW(win, MAX_PATH + 1);
    windowsTemp_ = std::wstring(win, w) + L"\\temp";
    CreateDirectoryW(windowsTemp_.c_str(), nullptr);
  }
  void TearDown() override {
    for (auto& [n, v] : saved_) setEnv(n.c_str(), v);
    removeTree(base_);
  }
  // Creates each component under base_ in turn and returns the deepest one. For example,
  // "d\\wdl_w_testdir\\inner" makes base_\d, then base_\d\wdl_w_testdir, then
  // base_\d\wdl_w_testdir\inner.
  std::wstring makeDir(const std::wstring& relative) {
    std::wstring p = base_;
    size_t start = 0;
    while (start <= relative.size()) {
      size_t end = relative.find(L'\\', start);
      if (end == std::wstring::npos) end = relative.size();
      p += L"\\" + relative.substr(start, end - start);
      CreateDirectoryW(p.c_str(), nullptr);
      start = end + 1;
    }
    return p;
  }

  // These are the five variables the walk reads; each one is saved and later restored.
  static constexpr const wchar_t* kNames[] = {L"TMP", L"TEMP", L"USERPROFILE", L"HOMEDRIVE", L"HOMEPATH"};
  std::map<std::wstring, std::optional<std::wstring>> saved_;
  std::wstring base_, blocked_, windowsTemp_;
};

TEST_F(TempDirWalk, TheUsersTempDirectoryComesFirst) {
  std::wstring t = makeDir(L"t1");
  setEnv(L"TMP", t);
  // The chosen folder keeps its trailing backslash, as GetTempPath returns it, and the walk's
  // probe directory is not left behind.
  EXPECT_EQ(chooseTempDir(), narrow(t) + "\\");
  EXPECT_EQ(chooseTempDirW(false), t + L"\\");
  EXPECT_FALSE(isDir(t + L"\\wdl_w_testdir"));
}

// Nobody can make the user's temporary directory fail its test by putting
// something of the test's name there: the test takes a name of its own and
// leaves that entry as it was.
TEST_F(TempDirWalk, ATestNameTakenByAFileOrAFullDirectoryKeepsTheCandidate) {
  std::wstring withFile = makeDir(L"f");
  HANDLE f = CreateFileW((withFile + L"\\wdl_w_testdir").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  // A non-empty wdl_w_testdir cannot be removed in one step, so it blocks that name inside
  // base_\d.
  std::wstring withDir = makeDir(L"d\\wdl_w_testdir\\inner");
  std::wstring d = base_ + L"\\d";
  for (const std::wstring& t : {withFile, d}) {
    setEnv(L"TMP", t);
    EXPECT_EQ(chooseTempDir(), narrow(t) + "\\");
    EXPECT_EQ(chooseTempDirW(false), t + L"\\");
    EXPECT_TRUE(isWritableDir(narrow(t)));
    EXPECT_TRUE(isWritableDirW(t));
  }
  // The file that was already there keeps its kind: it is still a file, not a directory.
  DWORD attrs = GetFileAttributesW((withFile + L"\\wdl_w_testdir").c_str());
  EXPECT_NE(attrs, INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(attrs & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(isDir(withDir));
  // Only the entry that was there: no test directory of its own is left.
  EXPECT_EQ(listNames(withFile), std::vector<std::wstring>{L"wdl_w_testdir"});
  EXPECT_EQ(listNames(d), std::vector<std::wstring>{L"wdl_w_testdir"});
}

TEST_F(TempDirWalk, NamesOutsideTheAnsiCodePageFailTheFirstThreeCandidates) {
  // Cyrillic and Japanese letters have no form in code page 1252.
  std::wstring t = makeDir(L"\u0436\u65e5");
  setEnv(L"TMP", t);
  setEnv(L"TEMP", t);
  makeDir(L"\u0436prof\\AppData\\Local\\Temp");
  setEnv(L"USERPROFILE", base_ + L"\\\u0436prof");
  std::wstring home = makeDir(L"\u65e5home");
  // HOMEDRIVE gets the drive of base_ (such as "C:") and HOMEPATH the rest of home's path,
  // beginning with a backslash, so that joined together they name home.
  setEnv(L"HOMEDRIVE", base_.substr(0, 2));
  setEnv(L"HOMEPATH", home.substr(2));
  ASSERT_TRUE(isDir(windowsTemp_)) << "the Windows directory has no temp";
  // The narrow walk rejects TMP, the profile's AppData\Local\Temp and the home folder, and settles
  // on the Windows temp folder. That result has no trailing backslash, unlike a TMP result.
  EXPECT_EQ(chooseTempDir(), narrow(windowsTemp_));
  // The wide walk keeps the user's own directory: its names are representable.
  EXPECT_EQ(chooseTempDirW(false), t + L"\\");
}

TEST_F(TempDirWalk, HomeDriveWithoutHomePathSkipsTheThirdCandidate) {
  // Were HOMEDRIVE taken alone, this writable directory would be chosen.
  std::wstring drive = makeDir(L"hd");
  // HOMEDRIVE holds a whole writable directory path here, yet on its own it does not count as a
  // candidate.
  setEnv(L"HOMEDRIVE", drive);
  EXPECT_EQ(chooseTempDir(), narrow(windowsTemp_));
  std::wstring sub = makeDir(L"hd\\sub");
  // Joined, the two values name base_\hd\sub, which is then chosen without a trailing backslash.
  setEnv(L"HOMEPATH", L"\\sub");
  EXPECT_EQ(chooseTempDir(), narrow(sub));
  EXPECT_EQ(chooseTempDirW(false), sub);
}

TEST_F(TempDirWalk, AnEmptyLeftoverTestDirectoryIsRemoved) {
  std::wstring d = makeDir(L"d");
  // An empty probe directory is made before each check; both the narrow and the wide check remove
  // it.
  makeDir(L"d\\wdl_w_testdir");
  EXPECT_TRUE(isWritableDir(narrow(d)));
  EXPECT_FALSE(isDir(d + L"\\wdl_w_testdir"));
  makeDir(L"d\\wdl_w_testdir");
  EXPECT_TRUE(isWritableDirW(d));
  EXPECT_FALSE(isDir(d + L"\\wdl_w_testdir"));
}

// Every file here is owned by the one account Wine has, so a service process
// keeps its usual choice; the owner rule itself is tested in access_tests.
TEST_F(TempDirWalk, AServiceProcessKeepsADirectoryItsOwnAccountOwns) {
  std::wstring t = makeDir(L"t1");
  setEnv(L"TMP", t);
  // This is a process-wide flag, so it is restored after the test; EXPECT failures do not return
  // early.
  bool was = isServiceProcess;
  isServiceProcess = true;
  EXPECT_EQ(chooseTempDir(), narrow(t) + "\\");
  EXPECT_EQ(chooseTempDirW(false), t + L"\\");
  isServiceProcess = was;
}

TEST_F(TempDirWalk, CreateFlagMakesOnlyTheLastComponent) {
  std::wstring fresh = base_ + L"\\fresh";
  // A missing folder is neither usable nor created when the create flag is false.
  EXPECT_FALSE(isUsableTempDir(narrow(fresh), false, false));
  EXPECT_FALSE(isDir(fresh));
  EXPECT_TRUE(isUsableTempDir(narrow(fresh), true, true));
  EXPECT_TRUE(isDir(fresh));
  // Only the last component is made: with base_\x missing, y is not created and the call fails. An
  // empty path fails too.
  EXPECT_FALSE(isUsableTempDirW(base_ + L"\\x\\y", true, false));
  EXPECT_FALSE(isUsableTempDir("", true, false));
}

TEST_F(TempDirWalk, TempFileNamesAreReservedAndUnique) {
  std::wstring t = makeDir(L"t1");
  setEnv(L"TMP", t);
  // Each call works in TMP's folder; the second call must not return the name the first one
  // reserved.
  std::string a = makeTempFileName();
  std::string b = makeTempFileName();
  EXPECT_NE(a, b);
  std::string prefix = narrow(t) + "\\wdl";
  for (const std::string& name : {a, b}) {
    ASSERT_GT(name.size(), prefix.size());
    // The compare ignores case, because the returned name may differ in case from the TMP value.
    EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), static_cast<int>(prefix.size()),
                             prefix.c_str(), static_cast<int>(prefix.size())),
              CSTR_EQUAL)
        << name;
    DWORD attrs = GetFileAttributesA(name.c_str());
    EXPECT_NE(attrs, INVALID_FILE_ATTRIBUTES) << name;
    EXPECT_FALSE(attrs & FILE_ATTRIBUTE_DIRECTORY);
  }
}

// When Windows cannot give a name, the launcher creates the file itself,
// only where nothing of that name exists, drawing again when it does.
TEST_F(TempDirWalk, TheFallbackNameIsCreatedExclusively) {
  std::wstring t = makeDir(L"fb");
  const std::string dir = narrow(t) + "\\";
  struct Case {
    const char* name;
    // The callback looks up errors by the number of attempts so far. For example, {FILE_EXISTS,
    // ALREADY_EXISTS, 0} gives three tries, and the third path is the result; ACCESS_DENIED ends
    // the search with an empty result.
    std::vector<uint32_t> errors;  // what each creation reports; 0 creates
    bool reserved;
    size_t attempts;
  };
  const Case cases[] = {
      {"first name free", {0}, true, 1},
      {"taken names are drawn again", {ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS, 0}, true, 3},
      {"another failure ends the search", {ERROR_FILE_EXISTS, ERROR_ACCESS_DENIED}, false, 2},
      {"every draw taken", std::vector<uint32_t>(kFallbackDraws, ERROR_FILE_EXISTS), false, kFallbackDraws},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tried;
    std::string got = reserveFallbackName(dir, [&](const std::string& path, uint32_t& err) {
      err = c.errors[tried.size()];
      tried.push_back(path);
      return err == 0;
    });
    EXPECT_EQ(tried.size(), c.attempts) << c.name;
    EXPECT_EQ(got, c.reserved ? tried.back() : std::string()) << c.name;
    for (const std::string& p : tried) {
      // Each tried path is dir, then "wdl", then decimal digits below 32768.
      EXPECT_EQ(p.rfind(dir + "wdl", 0), 0u) << p;
      std::string number = p.substr(dir.size() + 3);
      ASSERT_FALSE(number.empty());
      EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << p;
      EXPECT_LT(std::stoi(number), 32768) << p;
    }
  }
}

// The names are not derived from the time: runs within the same second draw
// different sequences.
TEST_F(TempDirWalk, FallbackNamesDoNotFollowTheClock) {
  // Records every path of one complete search in which every draw is reported as taken. Two
  // searches run back to back must differ.
  auto draws = [] {
    std::vector<std::string> names;
    reserveFallbackName("C:\\x\\", [&](const std::string& path, uint32_t& err) {
      names.push_back(path);
      err = ERROR_FILE_EXISTS;
      return false;
    });
    return names;
  };
  EXPECT_NE(draws(), draws());
}

TEST_F(TempDirWalk, TheFallbackReservesARealFile) {
  std::wstring t = makeDir(L"real");
  const std::string dir = narrow(t) + "\\";
  std::string got = reserveFallbackName(dir, [](const std::string& path, uint32_t& err) {
    // CREATE_NEW fails when the name already exists, so success means this call made the file; the
    // error code from GetLastError goes back to the search.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    err = GetLastError();
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  });
  ASSERT_FALSE(got.empty());
  EXPECT_NE(GetFileAttributesA(got.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace wendle

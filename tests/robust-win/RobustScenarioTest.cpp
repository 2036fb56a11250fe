// Launcher copies run as separate processes, in code page 1252 and 932: the
// working directory and embedded names outside ASCII, the extraction counts,
// the failure paths of extraction and logging, and line ends on redirected
// standard error.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/ConfigKeys.h"
#include "support/Scenario.h"

namespace wendle::test {
namespace {

bool codePage932() { return GetACP() == 932; }

// The fixture writes through narrow paths: build under an ASCII name, then
// give the launcher its real (wide) name.
std::wstring buildNamed(Scenario& s, const payload::Payload& p, const std::wstring& relative) {
  std::wstring built = s.buildLauncher(p, L"built.exe");
  std::wstring target = s.path(relative);
  if (built.empty() || !MoveFileW(built.c_str(), target.c_str())) return std::wstring();
  return target;
}

std::wstring extractionDirOf(const RunResult& r) {
  for (const std::wstring& l : r.logLines())
    if (l.rfind(L"Temp dir3: ", 0) == 0) return l.substr(11);
  return L"";
}

TEST(WorkingDirectory, IsAWidePathBelowTheLauncher) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* exe;
    const char* setting;
  } cases[] = {
      {L"\u30BD\u30D5\u30C8\u8868", L"\u80FD.exe", "work"},                     // ソフト表\能.exe
      {L"\u30BD\u30D5\u30C8\u8868", L"\u8868.exe", "${launcher:sys.launcherDirectory}work"},
      {L"caf\u00E9 \u20AC\u0152", L"app.exe", "%WENDLE_EXEDIR%work"},             // café €Œ
      {L"plain", L"\u8868.exe", "work"},
  };
  for (const auto& c : cases) {
    Scenario s;
    std::wstring dir = s.path(c.folder);
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((dir + L"\\work").c_str(), nullptr));
    payload::Payload p = basePayload();
    p.settings.emplace_back(keys::kWorkingDirectory, c.setting);
    std::wstring exe = buildNamed(s, p, std::wstring(c.folder) + L"\\" + c.exe);
    ASSERT_FALSE(exe.empty());
    RunResult r = s.run(exe, L"/run");
    SCOPED_TRACE(toUtf8(exe) + " " + c.setting);
    EXPECT_TRUE(r.logHasLine(L"change working directory to " + dir + L"\\work")) << toUtf8(r.log);
    EXPECT_FALSE(r.logContains(L"SetCurrentDirectoryW failed")) << toUtf8(r.log);
  }
}

TEST(EmbeddedNames, ADoubleByteNameIsOneLevel) {
  Scenario s;
  payload::Payload p = basePayload();
  // lib\表.jar in code page 932; read byte by byte it would be lib\<95>\.jar.
  p.files = {{"lib\\\x95\x5C.jar", "J"}};
  p.addFileSettings(keys::kEmbeddedFileCount, keys::kEmbeddedFileNames);
  RunResult r = s.run(s.buildLauncher(p), L"/run");
  std::wstring dir = extractionDirOf(r);
  ASSERT_FALSE(dir.empty()) << toUtf8(r.log);
  if (codePage932()) {
    // The log widens narrow text byte by byte: the name shows as its two bytes.
    EXPECT_TRUE(r.logHasLine(L"extracting " + dir + L"\\lib\\\u0095\\.jar (size: 1)")) << toUtf8(r.log);
    EXPECT_TRUE(r.logHasLine(L"extracting files done")) << toUtf8(r.log);
    EXPECT_EQ(r.err.find("error 11"), std::string::npos) << r.err;
  } else {
    EXPECT_NE(r.err.find("The launcher failed with error 11."), std::string::npos) << r.err;
  }
}

TEST(ExtractionCount, OnlyZeroGoesWithoutADirectory) {
  struct Case {
    const char* count;
    bool directory;
  } cases[] = {{"0", false}, {"-1", true}, {"-2147483648", true}, {"", false}};
  for (const auto& c : cases) {
    Scenario s;
    payload::Payload p = basePayload();
    p.settings.emplace_back(keys::kEmbeddedFileCount, c.count);
    p.settings.emplace_back(keys::kEmbeddedFileNames, "a.jar");
    RunResult r = s.run(s.buildLauncher(p), L"/run");
    EXPECT_EQ(!extractionDirOf(r).empty(), c.directory) << c.count << "\n" << toUtf8(r.log);
    EXPECT_FALSE(r.logContains(L"extracting C:")) << toUtf8(r.log);
  }
}

TEST(ExtractionFailure, AFileWhereADirectoryStandsIsError11) {
  Scenario s;
  payload::Payload p = basePayload();
  p.files = {{"x\\a.jar", "A"}, {"x", "B"}};
  p.addFileSettings(keys::kEmbeddedFileCount, keys::kEmbeddedFileNames);
  RunResult r = s.run(s.buildLauncher(p), L"/run");
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_NE(r.err.find("The launcher failed with error 11."), std::string::npos) << r.err;
  EXPECT_TRUE(r.logContains(L"could not create ")) << toUtf8(r.log);
  std::wstring dir = extractionDirOf(r);
  ASSERT_FALSE(dir.empty());
  EXPECT_FALSE(pathExists(dir)) << "removed on the way out";
}

// Error text on a redirected standard error ends its lines as text mode does.
TEST(RedirectedOutput, LinesEndInCrLf) {
  Scenario s;
  payload::Payload p = basePayload();
  p.files = {{"a.jar", "AAAA"}};
  p.files[0].sizeOverride = 5000;  // more than the file holds: error 16
  p.addFileSettings(keys::kEmbeddedFileCount, keys::kEmbeddedFileNames);
  RunResult r = s.run(s.buildLauncher(p), L"/run");
  EXPECT_EQ(r.exitCode, 1u);
  ASSERT_NE(r.err.find("The launcher failed with error 16.\r\n\r\nLog: "), std::string::npos) << r.err;
  ASSERT_GE(r.err.size(), 2u);
  EXPECT_EQ(r.err.substr(r.err.size() - 2), "\r\n");
  for (size_t i = 0; i < r.err.size(); ++i) {
    if (r.err[i] == '\n') {
      EXPECT_TRUE(i > 0 && r.err[i - 1] == '\r') << "bare line feed at " << i;
    }
  }
}

// The log's fallbacks: all 1000 numbered names taken by files, which are never
// written, then c:\\sdx_nlog created when it is free; when it exists too
// (another account could have prepared it), nothing is logged, it is left as
// it was, and the error text names no log.
TEST(LogFallback, NumberedNamesTakenThenTheFixedName) {
  if (GetACP() != 1252) {
    GTEST_SKIP() << "c:\\sdx_nlog is shared: one registration uses it";
  }
  const std::wstring fixed = L"C:\\sdx_nlog";
  DeleteFileW(fixed.c_str());
  RemoveDirectoryW(fixed.c_str());
  for (bool fixedFree : {true, false}) {
    Scenario s;
    auto numbered = [&](int n) { return s.tempDir() + L"\\sdx_nlog_" + std::to_wstring(n) + L".log"; };
    for (int n = 1; n <= 1000; ++n) ASSERT_TRUE(writeFileBytes(numbered(n), "old content"));
    if (!fixedFree) {
      ASSERT_TRUE(writeFileBytes(fixed, "planted"));
    }
    RunResult r = s.run(s.buildLauncher(basePayload()), L"/run");
    EXPECT_EQ(r.exitCode, 1u);
    std::string err = r.err;
    for (char& ch : err) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    if (fixedFree) {
      EXPECT_NE(err.find("log: c:\\sdx_nlog\r\n"), std::string::npos) << r.err;
      std::string log = readFileBytes(fixed);
      EXPECT_EQ(log.rfind("\xEF\xBB\xBFStarted executable ", 0), 0u) << log.substr(0, 200);
      EXPECT_NE(log.find("showing error: "), std::string::npos);
    } else {
      EXPECT_EQ(err.find("log:"), std::string::npos) << r.err;
      EXPECT_EQ(readFileBytes(fixed), "planted");
    }
    EXPECT_TRUE(DeleteFileW(fixed.c_str()));
    for (int n = 1; n <= 1000; ++n) EXPECT_EQ(readFileBytes(numbered(n)), "old content") << n;
    EXPECT_FALSE(pathExists(numbered(1001)));
  }
}

}  // namespace
}  // namespace wendle::test

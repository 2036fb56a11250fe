// The diagnostic log switch, file naming and header, and how error texts name the log.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/ConfigKeys.h"
#include "support/Scenario.h"

namespace wendle::test {
namespace {

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = scenario_.buildLauncher(basePayload());
    ASSERT_FALSE(exe_.empty());
  }
  // Logging is left off in the run options, so only the two environment variables decide; /? keeps
  // each run short.
  RunResult runWithEnv(std::map<std::wstring, std::optional<std::wstring>> env) {
    RunOptions o;
    o.log = false;
    o.env = std::move(env);
    return scenario_.run(exe_, L"/?", o);
  }
  Scenario scenario_;
  std::wstring exe_;
};

// Either variable set to exactly "yes" is enough, even when the other holds something else. A
// different case, a trailing space or a longer value starting with yes leaves logging off, as does
// having neither set.
TEST_F(Log, OnlyTheExactValueYesSwitchesItOn) {
  struct Case {
    std::optional<std::wstring> wendle, strandix;
    bool on;
  } cases[] = {
      {L"yes", std::nullopt, true},  {std::nullopt, L"yes", true}, {L"no", L"yes", true},
      {L"YES", std::nullopt, false}, {L"Yes", L"YES", false},      {L"yes ", std::nullopt, false},
      {L"yes" + std::wstring(7000, L'x'), std::nullopt, false},    {std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty temp directory, so a log file left by an earlier case cannot
    // count.
    removeTree(scenario_.tempDir());
    CreateDirectoryW(scenario_.tempDir().c_str(), nullptr);
    RunResult r = runWithEnv({{L"WENDLE_LOG", c.wendle}, {L"STRANDIX_LOG", c.strandix}});
    // Only the first ten bytes of the first value go into the message, since one case is over 7000
    // characters long.
    EXPECT_EQ(!r.logPath.empty(), c.on) << toUtf8(c.wendle.value_or(L"-")) .substr(0, 10) << " / "
                                        << toUtf8(c.strandix.value_or(L"-"));
  }
}

TEST_F(Log, HeaderLineThenAnEmptyLine) {
  RunResult r = scenario_.run(exe_, L"/?");
  ASSERT_FALSE(r.logPath.empty());
  // With default options, the first log in an empty temp directory takes number 1.
  EXPECT_EQ(r.logPath, scenario_.tempDir() + L"\\sdx_nlog_1.log");
  std::string raw = readFileBytes(r.logPath);
  EXPECT_EQ(raw.substr(0, 3), "\xEF\xBB\xBF");
  auto lines = r.logLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind(L"Started executable " + exe_ + L" at ", 0), 0u) << toUtf8(lines[0]);
  EXPECT_EQ(lines[1], L"");
  // Lines end in CR LF.
  EXPECT_NE(raw.find("\r\n\r\n"), std::string::npos);
}

// An existing file at number 1 and a directory at number 2 both count as taken, so the launcher
// picks 3 and leaves file 1 untouched.
TEST_F(Log, TakesTheFirstFreeNumber) {
  writeFileBytes(scenario_.tempDir() + L"\\sdx_nlog_1.log", "old");
  CreateDirectoryW((scenario_.tempDir() + L"\\sdx_nlog_2.log").c_str(), nullptr);
  RunResult r = scenario_.run(exe_, L"/?");
  EXPECT_EQ(r.logPath, scenario_.tempDir() + L"\\sdx_nlog_3.log");
  EXPECT_EQ(readFileBytes(scenario_.tempDir() + L"\\sdx_nlog_1.log"), "old");
}

// An error after the configuration is read goes to standard error (no key 107),
// naming the log only when logging is on.
TEST_F(Log, ErrorTextNamesTheLogOnlyWhenLogging) {
  payload::Payload p = basePayload();
  p.settings.emplace_back(keys::kEmbeddedFileCount, "1");
  p.settings.emplace_back(keys::kEmbeddedFileNames, "a.jar");
  // The settings announce one embedded file but the payload carries no file record, so reading
  // fails with readLong after the configuration is read.
  std::wstring broken = scenario_.buildLauncher(p, L"broken.exe");  // the record is missing

  RunOptions off;
  off.log = false;
  RunResult quiet = scenario_.run(broken, L"/run", off);
  EXPECT_EQ(quiet.exitCode, 1u);
  EXPECT_EQ(quiet.err, "Internal Error: readLong\r\n");

  RunResult logged = scenario_.run(broken, L"/run");
  EXPECT_EQ(logged.exitCode, 1u);
  ASSERT_FALSE(logged.logPath.empty());
  // With logging on, a blank line and a Log: line naming the file follow the error text.
  EXPECT_EQ(logged.err, "Internal Error: readLong\r\n\r\nLog: " + toUtf8(logged.logPath) + "\r\n");
}

}  // namespace
}  // namespace wendle::test

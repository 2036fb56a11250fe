// The entry's roles, seen from outside: usage line, command words, run modes,
// the service child marker and the dispatcher attempt.
#include <gtest/gtest.h>

#include "base/ConfigKeys.h"
#include "support/Scenario.h"

namespace wendle::test {
namespace {

// Each test gets its own Scenario and a launcher built from basePayload under the name
// svc-tool.exe, the name the usage line repeats.
class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = scenario_.buildLauncher(basePayload(), L"svc-tool.exe");
    // Stops the test before any run when the build gave no path.
    ASSERT_FALSE(exe_.empty());
  }
  Scenario scenario_;
  std::wstring exe_;
};

TEST_F(Launcher, UsageLineForEveryHelpSpelling) {
  for (const wchar_t* word : {L"/?", L"-help", L"--help", L"/-?", L"/help"}) {
    RunResult r = scenario_.run(exe_, word);
    EXPECT_EQ(r.exitCode, 0u) << word;
    EXPECT_EQ(r.out, "Usage: svc-tool.exe /install | /uninstall | /stop | /start | /status | /run | /run-redirect\r\n")
        << word;
  }
}

TEST_F(Launcher, UsageSaysExeWhateverTheRealExtension) {
  // Built as tool.bin, yet the expected usage line says tool.exe: the usage text gives the
  // executable an .exe extension whatever its real one is.
  std::wstring other = scenario_.buildLauncher(basePayload(), L"tool.bin");
  RunResult r = scenario_.run(other, L"/?");
  EXPECT_EQ(r.out, "Usage: tool.exe /install | /uninstall | /stop | /start | /status | /run | /run-redirect\r\n");
}

// A word that matches no command, or no word at all, from a console: the
// dispatcher attempt fails with 1063 (ERROR_FAILED_SERVICE_CONTROLLER_CONNECT),
// and the usage text says what was expected.
TEST_F(Launcher, UnknownOrMissingWordPrintsTheUsageAndFails) {
  const std::string usage =
      "Usage: svc-tool.exe /install | /uninstall | /stop | /start | /status | /run | /run-redirect\r\n";
  // The cases show exact, case-sensitive matching of whole words. Upper case, a cut word, a word
  // without its slash, "-h", nothing at all, and a longer word that begins with a command all fall
  // through to the dispatcher attempt.
  for (const wchar_t* args : {L"/INSTALL", L"/instal", L"install", L"-h", L"", L"/install-and-stop now"}) {
    RunResult r = scenario_.run(exe_, args);
    EXPECT_EQ(r.exitCode, 1u) << args;
    EXPECT_EQ(r.out, usage) << args;
    EXPECT_TRUE(r.logHasLine(L"calling StartServiceCtrlDispatcher")) << args;
    EXPECT_TRUE(r.logHasLine(L"StartServiceCtrlDispatcher failed with error 1063")) << args << "\n" << toUtf8(r.log);
    EXPECT_TRUE(r.logHasLine(L"StartServiceCtrlDispatcher returned")) << args;
  }
}

TEST_F(Launcher, NoArgumentsIsTheServiceProcess) {
  RunResult r = scenario_.run(exe_, L"");
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_TRUE(r.logHasLine(L"StartServiceCtrlDispatcher failed with error 1063")) << r.log;
  // The log records the command line with the launcher's path in quotes even when no arguments
  // follow.
  EXPECT_TRUE(r.logContains(L"command line2 \"" + exe_ + L"\""));
}

// The run modes: which flags each sets and which arguments remain for the application.
TEST_F(Launcher, RunModesAndTheChildMarker) {
  // modeLine is the log line each mode writes; flags is the line with the parsed flags and the
  // count of arguments left. For example "/run a b" leaves 2, while with the trailing
  // __sdx_restart marker only the marker is dropped, so the first word stays and 3 remain, with
  // redirection on.
  struct Case {
    const wchar_t* args;
    const wchar_t* modeLine;
    const wchar_t* flags;
  } cases[] = {
      {L"/run a b", L"running service", L"isServiceProcess: 0, noRedirect: 1, arguments: 2"},
      {L"--run", L"running service", L"isServiceProcess: 0, noRedirect: 1, arguments: 0"},
      {L"-run-redirect \"x y\"", L"running service with redirection", L"isServiceProcess: 0, noRedirect: 0, arguments: 1"},
      {L"svc a b __sdx_restart", L"running as service child", L"isServiceProcess: 1, noRedirect: 0, arguments: 3"},
      {L"/run a b __sdx_restart", L"running as service child", L"isServiceProcess: 1, noRedirect: 0, arguments: 3"},
  };
  for (const Case& c : cases) {
    RunResult r = scenario_.run(exe_, c.args);
    EXPECT_TRUE(r.logHasLine(c.modeLine)) << c.args << "\n" << toUtf8(r.log);
    EXPECT_TRUE(r.logHasLine(c.flags)) << c.args << "\n" << toUtf8(r.log);
    // None of the run modes, child or not, reaches the dispatcher attempt.
    EXPECT_FALSE(r.logContains(L"calling StartServiceCtrlDispatcher")) << c.args;
  }
}

TEST_F(Launcher, ACommandLineLongerThanAnyWorkingBufferIsLoggedWhole) {
  std::wstring big(20000, L'q');
  // /RUNX matches no command word, so this ends in the usage text, yet the 20000-character tail
  // must appear unshortened in the log.
  RunResult r = scenario_.run(exe_, L"/RUNX " + big);
  EXPECT_EQ(r.exitCode, 1u);  // no command word: the usage text
  EXPECT_TRUE(r.logContains(L" /RUNX " + big));
}

TEST_F(Launcher, ALongServiceNameAfterTheWordIsCutToTheNameLimit) {
  std::wstring name(7000, L'n');
  RunResult r = scenario_.run(exe_, L"/status " + name);
  // Of the 7000 characters only the first 5999 reach the log line, which may end in either a line
  // feed or CR LF.
  EXPECT_TRUE(r.logContains(L"command status for service " + std::wstring(5999, L'n') + L"\n") ||
              r.logContains(L"command status for service " + std::wstring(5999, L'n') + L"\r\n"))
      << "log length " << r.log.size();
}

}  // namespace
}  // namespace wendle::test

// Launcher scenarios of the runtime search: what only a whole launch shows
// (the runtime handed on to JVM creation, the cache across launches, the
// messages and exit code when nothing fits, a fatal unpacking failure), and
// double-byte paths under code page 932.
#include <cstdlib>

#include "DiscoveryFixture.h"
#include "base/ConfigKeys.h"
#include "fs/Paths.h"
#include "jvm_discovery/win/Discovery.h"
#include "payload/ConfigStore.h"

namespace wendle::test {
namespace {

// This fixture runs the built launcher through its Scenario and checks the exit code, the output
// and the log of the run; it derives from testing::Test directly, so DiscoveryTest's setup and
// teardown do not apply.
class DiscoveryScenario : public ::testing::Test {
 protected:
  // The locations setting is a path with a leading letter ("A" here). The two messages are the
  // texts that the failure test later finds on standard error, with {0} replaced by the runtime
  // folder.
  payload::Payload payloadWith(const std::string& locations) {
    payload::Payload p = basePayload();
    p.settings.push_back({keys::kJvmLocations, locations});
    p.settings.push_back({keys::kMainClass, "com.example.Main"});
    p.messages.push_back({keys::kMsgJvmLibraryMissing, u"No jvm.dll."});
    p.messages.push_back({keys::kMsgJvmLocationNotLoadable, u"Runtime at {0} unusable."});
    return p;
  }
  RunResult launch(const payload::Payload& p) {
    RunOptions options;
    options.env[L"WENDLE_STANDIN_JVM_RECORD"] = record();
    return scenario_.run(scenario_.buildLauncher(p), L"/run", options);
  }
  std::wstring record() const { return scenario_.path(L"jvm-record.txt"); }
  // The path is lowercased to match the form in which the launcher logs the selected java.exe.
  std::string exeOf(const std::wstring& runtime) {
    std::string exe = narrowText(runtime) + "\\bin\\java.exe";
    CharLowerA(exe.data());
    return exe;
  }

  Scenario scenario_;
};

TEST_F(DiscoveryScenario, LaunchHandsTheFoundRuntimeToJvmCreation) {
  std::wstring runtime = makeRuntime(scenario_.path(L"Java Runtime"), {"openjdk version \"17.0.15\" 2025-04-15"});
  RunResult r = launch(payloadWith("A" + narrowText(runtime)));
  ASSERT_FALSE(r.timedOut);
  std::wstring exe = wideText(exeOf(runtime));
  EXPECT_TRUE(r.logHasLine(L"got version from execution 17.0.15")) << toUtf8(r.log);
  EXPECT_TRUE(r.logHasLine(L"Loading of JVM-DLL successful")) << toUtf8(r.log);
  EXPECT_TRUE(r.logHasLine(L"selected JVM " + exe + L", version 17.0.15")) << toUtf8(r.log);
  EXPECT_TRUE(r.logHasLine(L"launching program")) << toUtf8(r.log);
  std::string loaded = readFileBytes(record());
  EXPECT_NE(loaded.find("loaded "), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("\\server\\jvm.dll"), std::string::npos) << loaded;
  // Exactly one run: on this first launch the version came from executing java.exe.
  EXPECT_EQ(runCount(runtime), 1);

  // The next launch takes the version from the cache and runs nothing.
  RunResult again = launch(payloadWith("A" + narrowText(runtime)));
  EXPECT_TRUE(again.logHasLine(L"got version from registry 17.0.15")) << toUtf8(again.log);
  EXPECT_TRUE(again.logHasLine(L"Loading of JVM-DLL successful"));
  EXPECT_EQ(runCount(runtime), 1);
}

TEST_F(DiscoveryScenario, NoUsableRuntimeEndsWithItsMessages) {
  RuntimeLayout layout;
  // No variants, so bin has no jvm.dll and loading the runtime must fail.
  layout.variants = {};
  std::wstring runtime = makeRuntime(scenario_.path(L"jre"), layout);
  RunResult r = launch(payloadWith("A" + narrowText(runtime)));
  EXPECT_EQ(r.exitCode, 1u);
  // The location's message leads standard error, followed by a blank line and the log reference.
  std::string expected = "Runtime at " + narrowText(runtime) + " unusable.\r\n\r\nLog: ";
  EXPECT_EQ(r.err.rfind(expected, 0), 0u) << r.err;
  EXPECT_NE(r.err.find("No jvm.dll."), std::string::npos) << r.err;
  EXPECT_TRUE(r.logHasLine(L"ERROR: Could not get DLL-Handle.")) << toUtf8(r.log);
  EXPECT_FALSE(r.logContains(L"launching program"));

  RunResult none = launch(payloadWith(""));
  EXPECT_EQ(none.exitCode, 1u);
  EXPECT_EQ(none.err.rfind("No suitable Java runtime (64).", 0), 0u) << none.err;
}

TEST_F(DiscoveryScenario, UnpackerThatCannotStartIsFatal) {
  std::wstring runtime = makeRuntime(scenario_.path(L"jre"));
  // A packed rt.jar with no unpack200.exe in bin makes preparation fail before java.exe is ever
  // run, hence a run count of 0.
  CreateDirectoryW((runtime + L"\\lib").c_str(), nullptr);
  writeFileBytes(runtime + L"\\lib\\rt.jar.pack", "packed");
  RunResult r = launch(payloadWith("A" + narrowText(runtime)));
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_EQ(r.out, "Preparing JRE ...\r\n");
  EXPECT_EQ(r.err.rfind("The launcher failed with error 20.", 0), 0u) << r.err;
  EXPECT_TRUE(r.logHasLine(L"could not create unpack process")) << toUtf8(r.log);
  EXPECT_EQ(runCount(runtime), 0);
}

// Registered a second time with LC_ALL=ja_JP.UTF-8 (see CMakeLists.txt): the
// ANSI code page is then 932, where 表 is 0x95 0x5C, a second byte equal to "\".
TEST(DoubleBytePaths, RuntimeInAPathWithBackslashSecondBytes) {
  // GTEST_SKIP returns from the test, so the rest runs only where the character narrows to 0x95
  // 0x5C.
  if (GetACP() != 932) GTEST_SKIP() << "runs under code page 932 only";
  Scenario scenario;
  std::wstring runtime = makeRuntime(scenario.path(L"\u8868\\jre"), {"java version \"1.8.0_66\""});
  std::string dir = narrowText(runtime);
  // Confirms that the narrow path really holds that byte pair before the test relies on it.
  ASSERT_NE(dir.find("\x95\x5C"), std::string::npos);
  configStore().clear();
  configStore().settings[keys::kJvmLocations] = "B" + dir;
  LogCapture log;
  ASSERT_TRUE(LoadDLL());
  EXPECT_EQ(runCount(runtime), 1);
  // The cache key keeps the character whole: only real backslashes became "/".
  std::wstring key = L"SOFTWARE\\brackwater\\wendle\\jvms\\" + runtime + L"\\bin\\java.exe";
  // The fixed prefix is 32 characters long, so index 34 skips the drive letter and colon of the
  // runtime path. The first character converted is therefore the backslash after the drive.
  // Working on wide characters leaves the character whole.
  for (size_t i = 34; i < key.size(); ++i)
    if (key[i] == L'\\') key[i] = L'/';
  CharLowerW(key.data());
  HKEY h = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h), ERROR_SUCCESS);
  if (h) RegCloseKey(h);
  // getFullPath and findFile give the canonical path and stamp that readVersionCache looks up, so
  // a hit shows the cache was written for this path.
  std::string exe = getFullPath(dir + "\\bin\\java.exe", false), version;
  uint64_t stamp = 0;
  ASSERT_TRUE(findFile(exe, &stamp));
  EXPECT_TRUE(readVersionCache(exe, stamp, version));
  EXPECT_EQ(version, "1.8.0_66");
}

}  // namespace
}  // namespace wendle::test

// The search sequence behind LoadDLL: the order of its sources, the relative
// pass, what is recorded, and the messages when nothing fits.
#include <cstdlib>

#include "DiscoveryFixture.h"
#include "base/ConfigKeys.h"
#include "fs/Paths.h"
#include "jvm_discovery/win/Discovery.h"
#include "payload/ConfigStore.h"
#include "windows/Expansion.h"
#include "windows/JvmLibrary.h"

namespace wendle::test {
namespace {

// Fixture for the LoadDLL search. Each test sets up runtimes, then writes the location text,
// environment variables and registry entries that point at them. It then checks the search through
// the log lines LoadDLL writes: the accepted candidates and the messages shown.
class Search : public DiscoveryTest {
 protected:
  void SetUp() override {
    DiscoveryTest::SetUp();
    // Message templates with a {0} placeholder. The tests compare the filled-in texts through
    // shown(), so these strings must match the expectations word for word.
    configStore().messages = {{keys::kMsgJvmLibraryMissing, L"no library"},
                              {keys::kMsgNoJvm, L"no runtime for {0} bit"},
                              {keys::kMsgJvmNotLoadable, L"variable {0}"},
                              {keys::kMsgJvmLocationNotLoadable, L"location {0}"}};
    // The installation directory's .strandix subfolder is where locationFile puts the pref_jre.cfg
    // and inst_jre.cfg texts.
    setting(keys::kInstallationDirectory, pathA(L"app"));
    CreateDirectoryW(path(L"app").c_str(), nullptr);
    CreateDirectoryW(path(L"app\\.strandix").c_str(), nullptr);
    // Relative texts resolve against the launcher's (here the test's) directory.
    static int counter = 0;
    // The process id plus a per-process counter gives each test its own folder beside the test
    // executable. Relative location texts from different tests or parallel runs therefore never
    // share a runtime, or the version cached for it.
    relativeName_ = "rel" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++);
    relativeDir_ = wideText(exeDirectory() + relativeName_);
  }
  void TearDown() override {
    // Clears the relative folder and both home variables, because the search reads them from the
    // process environment and later tests must not find them.
    removeTree(relativeDir_);
    SetEnvironmentVariableA("WENDLE_JAVA_HOME", nullptr);
    SetEnvironmentVariableA("STRANDIX_JAVA_HOME", nullptr);
    DiscoveryTest::TearDown();
  }
  static RuntimeLayout withoutLibrary(const char* line = "java version \"1.8.0_66\"") {
    RuntimeLayout layout;
    layout.firstLine = line;
    // No library variants: the runtime passes validation, but loading its library fails. The
    // search therefore keeps going and accepts every later candidate as well.
    layout.variants = {};
    return layout;
  }
  void locationFile(const wchar_t* name, const std::string& line) {
    // The file holds one line ending in CRLF.
    writeFileBytes(path(L"app\\.strandix\\") + name, line + "\r\n");
  }
  void registerLocated(HKEY hive, const std::wstring& home) {
    // The registry key name is the java.exe path with every backslash turned into a forward slash,
    // for example C:/x/located/bin/java.exe, stored under locatedjvms with an empty value.
    std::string exe = narrowText(home) + "\\bin\\java.exe";
    for (char& c : exe)
      if (c == '\\') c = '/';
    setRegistryString(hive, "SOFTWARE\\brackwater\\wendle\\locatedjvms\\" + exe, "", "");
  }
  // The runtimes the search accepted, in order (their canonical java executables).
  std::vector<std::string> accepted() {
    std::vector<std::string> out;
    // 28 is the length of "Trying to load JVM-DLL from ", so what is left is the accepted
    // executable.
    for (const std::wstring& line : linesStartingWith(L"Trying to load JVM-DLL from "))
      out.push_back(narrowText(line.substr(28)));
    return out;
  }
  std::vector<std::wstring> shown() {
    std::vector<std::wstring> out;
    // 15 is the length of "showing error: "; what is left is the filled-in message text.
    for (const std::wstring& line : linesStartingWith(L"showing error: ")) out.push_back(line.substr(15));
    return out;
  }
  // The same canonical form the search logs, so values from accepted() compare equal to it.
  std::string exeOf(const std::wstring& runtime) { return getFullPath(narrowText(runtime) + "\\bin\\java.exe", false); }

  std::string relativeName_;
  std::wstring relativeDir_;
};

// One runtime per source; the userapp and machineapp runtimes sit in a jre subfolder of the folder
// named in the installations registry values.
TEST_F(Search, EverySourceInItsOrder) {
  // Every source offers a valid runtime whose library does not load, so each is
  // accepted in turn and the search runs to its end.
  std::wstring pref = makeRuntime(path(L"pref"), withoutLibrary());
  std::wstring listed = makeRuntime(path(L"listed"), withoutLibrary());
  std::wstring byVariable = makeRuntime(path(L"byvariable"), withoutLibrary());
  std::wstring onPath = makeRuntime(path(L"onpath"), withoutLibrary());
  std::wstring located = makeRuntime(path(L"located"), withoutLibrary());
  std::wstring inst = makeRuntime(path(L"inst"), withoutLibrary());
  std::wstring relative = makeRuntime(relativeDir_ + L"\\jre", withoutLibrary());
  std::wstring userApp = path(L"userapp"), machineApp = path(L"machineapp");
  makeRuntime(userApp + L"\\jre", withoutLibrary());
  makeRuntime(machineApp + L"\\jre", withoutLibrary());
  std::wstring wendleHome = makeRuntime(path(L"wendlehome"), withoutLibrary());
  std::wstring strandixHome = makeRuntime(path(L"strandixhome"), withoutLibrary());

  locationFile(L"pref_jre.cfg", narrowText(pref));
  locationFile(L"inst_jre.cfg", narrowText(inst));
  SetEnvironmentVariableA("LISTED_DIR", narrowText(listed).c_str());
  SetEnvironmentVariableA("MY_JAVA", narrowText(byVariable).c_str());
  std::string oldPath = getenv("PATH");
  SetEnvironmentVariableA("PATH", (narrowText(onPath) + "\\bin;" + oldPath).c_str());
  registerLocated(HKEY_CURRENT_USER, located);
  setting(keys::kApplicationId, "app-9");
  setRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\brackwater\\strandix\\installations", "app-9", narrowText(userApp));
  setRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\brackwater\\strandix\\installations", "app-9",
                    narrowText(machineApp));
  SetEnvironmentVariableA("WENDLE_JAVA_HOME", narrowText(wendleHome).c_str());
  SetEnvironmentVariableA("STRANDIX_JAVA_HOME", narrowText(strandixHome).c_str());
  // The location list combines an A text with a variable to expand, an E text naming a variable,
  // an X text that is only logged, S, Y and a B text relative to the executable's folder.
  setting(keys::kJvmLocations, "A${LISTED_DIR};EMY_JAVA;Xignored;S;Y;B" + relativeName_ + "\\jre");

  // No candidate has a library, so the whole search fails. The accepted list records the full
  // order.
  EXPECT_FALSE(LoadDLL());
  // The preferred location comes first and the installer location follows the location list. The
  // relative runtime is accepted twice, once through its B text and once in the relative pass. The
  // installations registry values and then the two home variables close the list.
  std::vector<std::string> expected = {exeOf(pref),
                                       exeOf(listed),
                                       exeOf(byVariable),
                                       exeOf(onPath),
                                       exeOf(located),
                                       exeOf(relative),
                                       exeOf(inst),
                                       exeOf(relative),  // again in the relative pass
                                       exeOf(userApp + L"\\jre"),
                                       exeOf(machineApp + L"\\jre"),
                                       exeOf(wendleHome),
                                       exeOf(strandixHome)};
  EXPECT_EQ(accepted(), expected);
  EXPECT_TRUE(log_.contains(L"Testing location " + listed + L" (type A)"));
  EXPECT_TRUE(log_.contains(L"Testing location ignored (type X)"));
  EXPECT_TRUE(log_.contains(L"Has preferred location " + pref));
  EXPECT_TRUE(log_.contains(L"Has installer location " + inst));
  // Both home variables are tried only after the search sequence has logged its end.
  EXPECT_LT(lineIndex(L"Search sequence finished"),
            lineIndex(L"Trying to load JVM-DLL from " + wideText(exeOf(wendleHome))));
  // The last accepted candidate names the messages.
  EXPECT_EQ(shown(),
            (std::vector<std::wstring>{L"variable STRANDIX_JAVA_HOME", L"location STRANDIX_JAVA_HOME", L"no library"}));
  // Dropping the 8 characters of "java.exe" and adding ".." gives the runtime folder as
  // "...\bin\..".
  EXPECT_EQ(jvmHome, exeOf(strandixHome).substr(0, exeOf(strandixHome).size() - 8) + "..");
  SetEnvironmentVariableA("PATH", oldPath.c_str());
}

TEST_F(Search, FirstLoadableRuntimeIsRecorded) {
  // The first runtime reports 17.0.15; the second keeps the default version line.
  std::wstring first = makeRuntime(path(L"first"), {"openjdk version \"17.0.15\" 2025-04-15"});
  std::wstring second = makeRuntime(path(L"second"));
  setting(keys::kJvmLocations, "A" + narrowText(first) + ";A" + narrowText(second));
  ASSERT_TRUE(LoadDLL());
  // The exact text of LoadDLL's opening log line.
  EXPECT_TRUE(log_.contains(L"LoadDLL (1, (null), 0)"));
  EXPECT_TRUE(log_.contains(L"Loading of JVM-DLL successful"));
  EXPECT_NE(createJavaVMEntry, nullptr);
  EXPECT_EQ(selectedJvmVersion, std::optional<std::string>("17.0.15"));
  std::string exe = exeOf(first);
  EXPECT_EQ(jvmHome, exe.substr(0, exe.size() - 8) + "..");
  // The search stops at the first runtime that loads, so the second java.exe is never run.
  EXPECT_EQ(runCount(second), 0);
  EXPECT_TRUE(shown().empty());
}

// Both home variables point at loadable runtimes. The selected version and the untouched second
// runtime show which one the search took.
TEST_F(Search, WendleJavaHomeBeforeStrandixJavaHome) {
  std::wstring wendleHome = makeRuntime(path(L"w"), {"java version \"11.0.2\""});
  std::wstring strandixHome = makeRuntime(path(L"s"));
  SetEnvironmentVariableA("WENDLE_JAVA_HOME", (narrowText(wendleHome)).c_str());
  SetEnvironmentVariableA("STRANDIX_JAVA_HOME", narrowText(strandixHome).c_str());
  ASSERT_TRUE(LoadDLL());
  EXPECT_EQ(selectedJvmVersion, std::optional<std::string>("11.0.2"));
  EXPECT_EQ(runCount(strandixHome), 0);
}

TEST_F(Search, RelativePassTakesShippedRuntimesWithoutRunningThem) {
  // Outside the bounds: refused in the first pass, taken in the relative pass
  // with the version found for it earlier, however the location is written
  // ("jre\" makes the relative pass's path "...\jre\\bin\java.exe").
  setting(keys::kMinJavaVersion, "11");
  for (const char* ending : {"", "\\"}) {
    SCOPED_TRACE(ending);
    // A separate folder for each ending means the second iteration does not find the first one's
    // runtime.
    std::string folder = relativeName_ + (*ending ? "\\jre2" : "\\jre");
    std::string text = folder + ending;
    std::wstring shipped = makeRuntime(wideText(exeDirectory() + folder));
    setting(keys::kJvmLocations, "B" + text);
    // Succeeds only through the relative pass, which takes the refused runtime. A single run shows
    // it reused the version learned in the first pass.
    ASSERT_TRUE(LoadDLL());
    EXPECT_EQ(runCount(shipped), 1);
    EXPECT_TRUE(log_.contains(L"Testing relative location " + wideText(text)));
    std::string exists = exeOf(shipped);  // as the pass builds it: the written text, then "\bin\java.exe"
    // 12 characters before the end is the "b" of "\bin\java.exe". Inserting there turns
    // "...\jre2\bin\java.exe" into "...\jre2\\bin\java.exe", as the written text "jre2\" produces.
    if (text.back() == '\\') exists.insert(exists.size() - 12, "\\");
    EXPECT_TRUE(log_.contains(wideText(exists) + L" exists"));
    EXPECT_EQ(selectedJvmVersion, std::optional<std::string>("1.8.0_66"));
  }
}

TEST_F(Search, RelativePassRecordsNoVersionItNeverSaw) {
  // The layout's second field makes the -version run fail, as the comment below states.
  std::wstring shipped = makeRuntime(relativeDir_ + L"\\jre", {"java version \"1.8.0_66\"", 1});
  setting(keys::kJvmLocations, "A" + relativeName_ + "\\jre");
  ASSERT_TRUE(LoadDLL());  // the run failed in the first pass; the relative pass needs no version
  EXPECT_EQ(runCount(shipped), 1);
  // Recorded as an empty text, not as no value.
  EXPECT_EQ(selectedJvmVersion, std::optional<std::string>(""));
}

// The cache does not give back "1.7." (a text an old writer cut short); the
// version the first pass learned by running still reaches the relative pass.
TEST_F(Search, RelativePassTakesTheVersionValidationLearned) {
  setting(keys::kMinJavaVersion, "11");
  // The runtime reports "1.7.", a text the version cache would not give back.
  std::wstring shipped = makeRuntime(relativeDir_ + L"\\jre", {"java version \"1.7.\""});
  setting(keys::kJvmLocations, "B" + relativeName_ + "\\jre");
  ASSERT_TRUE(LoadDLL());
  EXPECT_EQ(runCount(shipped), 1);
  EXPECT_TRUE(log_.contains(L"refused " + wideText(getFullPath(narrowText(shipped), false)) +
                            L" (version 1.7.): below the minimum 11"));
  // The version comes from the first pass's run and not from the cache, which keeps the run count
  // at one.
  EXPECT_EQ(selectedJvmVersion, std::optional<std::string>("1.7."));
}

TEST_F(Search, AbsoluteTextsAreTriedOnlyInTheFirstPass) {
  setting(keys::kMinJavaVersion, "11");
  std::wstring r = makeRuntime(path(L"r"));
  std::wstring unc = makeRuntime(path(L"unc"));
  // The "\\?\" prefix makes this text absolute as well, so it must not reach the relative pass
  // either.
  std::string uncText = "\\\\?\\" + narrowText(unc);  // begins with two backslashes
  setting(keys::kJvmLocations, "R" + narrowText(r) + ";A" + uncText);
  EXPECT_FALSE(LoadDLL());
  EXPECT_TRUE(linesStartingWith(L"Testing relative location ").empty());
  // Both runtimes are below the minimum, and without a relative pass nothing else is tried.
  EXPECT_EQ(shown(), (std::vector<std::wstring>{L"no runtime for 64 bit"}));
  EXPECT_TRUE(log_.contains(L"ERROR: No JVM found"));
}

// The search path's java.exe is never taken from the current directory, which
// the system's own search order puts first, and which empty and relative PATH
// elements name; an absolute PATH element still finds it.
TEST_F(Search, TheSearchPathLeavesOutTheCurrentDirectory) {
  std::wstring here = makeRuntime(path(L"here"), withoutLibrary());
  wchar_t previous[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH + 1, previous);
  // The runtime's own bin folder becomes the current directory, so its java.exe is what the
  // current-directory lookup would find.
  SetCurrentDirectoryW((here + L"\\bin").c_str());
  std::string oldPath = getenv("PATH");
  setting(keys::kJvmLocations, "S");
  // An empty element, ".", a relative "bin" and ".\" are each put in front of PATH in turn. None
  // of them may lead to the runtime.
  for (const std::string& element : {std::string(""), std::string("."), std::string("bin"), std::string(".\\")}) {
    SetEnvironmentVariableA("PATH", (element + ";" + oldPath).c_str());
    // Clearing the log lines keeps shown() to this iteration only.
    log_.lines.clear();
    EXPECT_FALSE(LoadDLL()) << element;
    EXPECT_EQ(shown(), std::vector<std::wstring>{L"no runtime for 64 bit"}) << element;
  }
  // Not even run for validation, which shows it was never taken as a candidate.
  EXPECT_EQ(runCount(here), 0);
  // The same folder as an absolute element is found and accepted.
  SetEnvironmentVariableA("PATH", (narrowText(here) + "\\bin;" + oldPath).c_str());
  log_.lines.clear();
  EXPECT_FALSE(LoadDLL());  // accepted, but the runtime has no library
  EXPECT_EQ(accepted(), std::vector<std::string>{exeOf(here)});
  SetEnvironmentVariableA("PATH", oldPath.c_str());
  SetCurrentDirectoryW(previous);
}

TEST_F(Search, FailureMessagesBySourceKind) {
  // Each case gives a location text and the messages the failed search should show, in order.
  struct Case {
    const char* name;
    const char* locations;
    std::vector<std::wstring> messages;
  } cases[] = {
      {"nothing", "", {L"no runtime for 64 bit"}},
      {"search path", "S", {L"no runtime for 64 bit", L"variable ", L"location ", L"no library"}},
      {"location", "A%DIR%", {L"location %DIR%", L"no library"}},
      {"variable", "EMY_JAVA", {L"variable MY_JAVA", L"location MY_JAVA", L"no library"}},
      {"registry", "Y", {L"no library"}},
  };
  // One library-less runtime serves every source: PATH, MY_JAVA and the HKLM located entry all
  // lead to it.
  std::wstring runtime = makeRuntime(path(L"jre"), withoutLibrary());
  std::string dir = narrowText(runtime);
  std::string oldPath = getenv("PATH");
  SetEnvironmentVariableA("PATH", (dir + "\\bin;" + oldPath).c_str());
  SetEnvironmentVariableA("MY_JAVA", dir.c_str());
  registerLocated(HKEY_LOCAL_MACHINE, runtime);
  for (const Case& c : cases) {
    std::string locations = c.locations;
    std::vector<std::wstring> messages = c.messages;
    // The runtime's path is known only at run time, so the placeholder case gets its location text
    // and first message here.
    if (locations == "A%DIR%") {
      locations = "A" + dir;
      messages[0] = L"location " + runtime;
    }
    setting(keys::kJvmLocations, locations);
    log_.lines.clear();
    EXPECT_FALSE(LoadDLL()) << c.name;
    EXPECT_EQ(shown(), messages) << c.name;
    // An empty list is reported as no runtime found. Any case that accepted a runtime reports the
    // failed library handle.
    EXPECT_TRUE(log_.contains(c.locations[0] ? L"ERROR: Could not get DLL-Handle." : L"ERROR: No JVM found")) << c.name;
  }
  SetEnvironmentVariableA("PATH", oldPath.c_str());
}

}  // namespace
}  // namespace wendle::test

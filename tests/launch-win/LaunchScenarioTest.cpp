// The JVM launch seen from outside: launcher copies run with /run, /run-redirect
// or as a service child against a stand-in runtime (bin\java.exe reporting a
// version, bin\server\jvm.dll recording every VM option, lookup and main
// argument). Asserts the recorded options and arguments, exit codes, standard
// error and the quoted log lines, and every row of the failure table.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ConfigKeys.h"
#include "support/Scenario.h"

namespace wendle::test {
namespace {

using Strings = std::vector<std::string>;

std::string utf8(const std::wstring& w) { return toUtf8(w); }

// Each test launches launcher copies against the runtime SetUp creates; every launch() rebuilds
// the exe from payload_ and refreshes record_ with what the recording jvm.dll wrote.
class JvmLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pathExists(hostPath(WENDLE_STANDIN_JAVA_EXE))) GTEST_SKIP() << "no stand-in java.exe built";
    payload_ = basePayload();
    // These texts let the failure cases be checked by what standard error begins with.
    payload_.messages.push_back({keys::kMsgClassPathEntryMissing, u"Class path entry {0} is missing."});
    payload_.messages.push_back({keys::kMsgClassPathVariableUnset, u"Variable {0} is not set."});
    payload_.messages.push_back({keys::kMsgMainClassMissing, u"Main class not found."});
    payload_.messages.push_back({keys::kMsgMainMethodMissing, u"Main method not found."});
    set(keys::kMainClass, "com.example.Main");
    // SetUp's runtime sets javaHome_, and every launch passes it as WENDLE_JAVA_HOME.
    makeRuntime(L"jre", "openjdk version \"17.0.9\" 2023-10-17");
  }

  void set(int32_t key, const std::string& value) { setSetting(payload_, key, value); }

  // An ASSERT here ends only this helper, so a failed copy shows up as a failed assertion while
  // the calling test goes on.
  void makeRuntime(const std::wstring& name, const std::string& versionLine) {
    std::wstring home = sc_.path(name);
    for (const std::wstring& d : {home, home + L"\\bin", home + L"\\bin\\server"}) CreateDirectoryW(d.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_JAVA_EXE).c_str(), (home + L"\\bin\\java.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_JVM_DLL).c_str(), (home + L"\\bin\\server\\jvm.dll").c_str(), FALSE));
    // Unlike the diagnose fixture, the whole version line is written as given; the cases use
    // "openjdk version \"17.0.9\" ...".
    ASSERT_TRUE(writeFileBytes(home + L"\\bin\\java.cfg", versionLine + "\n"));
    // The runtime made last becomes the one every later launch uses.
    javaHome_ = home;
  }

  // Runs the launcher (built from the payload) with the stand-in's behaviour words.
  RunResult launch(const std::wstring& arguments, const std::string& words = "", RunOptions options = RunOptions()) {
    // Rebuilding each time makes set() calls between loop cases take effect in the next run.
    std::wstring exe = sc_.buildLauncher(payload_, exeName_);
    EXPECT_FALSE(exe.empty());
    options.env[L"WENDLE_JAVA_HOME"] = javaHome_;
    options.env[L"WENDLE_STANDIN_JVM_RECORD"] = sc_.path(L"record.txt");
    options.env[L"WENDLE_STANDIN_JVM"] = fromUtf8(words);
    // The old record is removed so that an empty record_ really means nothing was recorded this
    // time.
    DeleteFileW(sc_.path(L"record.txt").c_str());
    RunResult r = sc_.run(exe, arguments, options);
    // record_ holds this launch's record only, so checks after a loop see just the last case.
    record_ = readFileBytes(sc_.path(L"record.txt"));
    return r;
  }

  // Skips while the steps before the JVM launch are placeholders in this tree.
  bool stepsMissing(const RunResult& r) { return r.logContains(L"is not built yet"); }

  // The recorded lines that begin with prefix, the prefix taken off.
  Strings recorded(const std::string& prefix) const {
    // Lines keep any trailing \r; a line is selected when it starts with prefix, so an empty
    // prefix selects every line.
    Strings out;
    size_t start = 0;
    while (start < record_.size()) {
      size_t end = record_.find('\n', start);
      if (end == std::string::npos) end = record_.size();
      std::string line = record_.substr(start, end - start);
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
      start = end + 1;
    }
    return out;
  }
  // True only when the first record line that starts with line is exactly line, for example "stdin
  // end" with nothing after it.
  bool recordedLine(const std::string& line) const { return !recorded(line).empty() && recorded(line)[0].empty(); }
  Strings options() const { return recorded("option "); }
  Strings mainArguments() const { return recorded("arg "); }
  // Returns the first option that starts with prefix, or an empty string; tests compare with "" to
  // show that an option is absent.
  std::string option(const std::string& prefix) const {
    for (const std::string& o : options())
      if (o.compare(0, prefix.size(), prefix) == 0) return o;
    return std::string();
  }
  // Skips everything up to and including -Djava.library.path= and one consoleCodepage option right
  // after it. Without the library path option, the result is empty.
  Strings optionsAfterProperties() const {
    Strings all = options();
    auto it = std::find_if(all.begin(), all.end(), [](const std::string& o) { return o.rfind("-Djava.library.path=", 0) == 0; });
    if (it != all.end()) ++it;
    if (it != all.end() && it->rfind("-Dwendle.consoleCodepage=", 0) == 0) ++it;
    return Strings(it, all.end());
  }
  std::string dirUtf8() const { return utf8(sc_.dir()); }

  Scenario sc_;
  payload::Payload payload_;
  std::wstring javaHome_;
  std::wstring exeName_ = L"myservice.exe";
  // Read from record.txt after each launch; lines such as "option X", "arg N X" and "call ..." are
  // split by recorded().
  std::string record_;
};

#define LAUNCH_OR_SKIP(r)                                                              \
  do {                                                                                 \
    if (stepsMissing(r)) GTEST_SKIP() << "the runtime search or guard is not built here"; \
  } while (0)

TEST_F(JvmLaunch, EverySourceInItsOrder) {
  set(keys::kVmOptions, "-Xmx256m \"-Dtitle=My App\" -include-options common.vmoptions");
  set(keys::kVersionOptionCount, "2");
  set(keys::versionPrefixKey(0), "1.8");
  set(keys::versionOptionKey(0), "-Dline=8");
  set(keys::versionPrefixKey(1), "17");
  set(keys::versionOptionKey(1), "-Dline=17");
  set(keys::kJavaOptionArguments, "1");
  set(keys::kClassPath, "A0lib\\app.jar;E0APP_CP");
  // One embedded file, which the launch extracts into its temporary directory and puts first on
  // the class path.
  payload_.files = {{"runtime.jar", "jar"}};
  payload_.addFileSettings(keys::kEmbeddedFileCount, keys::kEmbeddedFileNames);
  writeFileBytes(sc_.path(L"common.vmoptions"), "-Dcommon=1\r\n");
  // The comment line is expected to be skipped, the surrounding blanks of -Dfile=1 trimmed, and
  // -classpath/a to append C:\extra\x.jar last.
  writeFileBytes(sc_.path(L"myservice.vmoptions"), "# administrator's file\n  -Dfile=1  \n-classpath/a C:\\extra\\x.jar\n");
  RunOptions o;
  // The quotes around the variable's value are not expected to reach the class path entry.
  o.env[L"APP_CP"] = L"\"C:\\lib\\x.jar\"";
  // With Java option arguments enabled, -J-Xss2m becomes -Xss2m, and the -D argument is also
  // expected among the options.
  RunResult r = launch(L"/run first -J-Xss2m -Dsun.locale.formatasdefault=true", "", o);
  LAUNCH_OR_SKIP(r);
  ASSERT_EQ(r.exitCode, 0u) << utf8(r.log);

  Strings all = options();
  ASSERT_GE(all.size(), 7u);
  // The launch properties come first, in their order.
  Strings names;
  // Collects the names of the leading launch properties and stops at the first other option.
  for (const std::string& p : all) {
    if (p.rfind("-Dwendle.", 0) != 0 && p.rfind("-Dsun.java.command", 0) != 0 && p.rfind("-Djava.library.path", 0) != 0)
      break;
    names.push_back(p.substr(0, p.find('=')));
  }
  Strings expectedNames = {"-Dwendle.moduleName", "-Dsun.java.command", "-Dwendle.tempDir",
                           "-Dwendle.unextractedPosition", "-Djava.library.path"};
  // A semaphore name may come first and a console code page last; either is allowed, but the fixed
  // five must keep their order.
  if (!names.empty() && names[0] == "-Dwendle.semaphoreName") expectedNames.insert(expectedNames.begin(), names[0]);
  if (names.size() > expectedNames.size()) expectedNames.push_back("-Dwendle.consoleCodepage");
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(option("-Dwendle.moduleName="), "-Dwendle.moduleName=" + dirUtf8() + "\\myservice.exe");

  // 17 is the length of "-Dwendle.tempDir=", which leaves the extraction directory.
  std::string extracted = option("-Dwendle.tempDir=").substr(17);
  ASSERT_FALSE(extracted.empty());
  // Expected order: settings line, included file, version option, -J and -D arguments, options
  // file, class path (extracted, settings, variable, appended), then -Dstrandix.noRedir.
  EXPECT_EQ(optionsAfterProperties(),
            (Strings{"-Xmx256m", "-Dtitle=My App", "-Dcommon=1", "-Dline=17", "-Xss2m",
                     "-Dsun.locale.formatasdefault=true", "-Dfile=1",
                     "-Djava.class.path=" + extracted + "\\runtime.jar;" + dirUtf8() + "\\lib\\app.jar;C:\\lib\\x.jar;C:\\extra\\x.jar",
                     "-Dstrandix.noRedir=true"}));
  // For 17.0.9 both version rules are checked, and only the prefix 17 adds its option.
  EXPECT_TRUE(r.logHasLine(L"check 2 version specific vm option lines for 17.0.9"));
  EXPECT_TRUE(r.logHasLine(L"checking version 1.8 0"));
  EXPECT_TRUE(r.logHasLine(L"checking version 17 1"));
  EXPECT_TRUE(r.logHasLine(L"vmoption count " + std::to_wstring(all.size())));
  // nOptions must equal every recorded option, so the launcher passes nothing the recording VM did
  // not see.
  EXPECT_TRUE(recordedLine("JNI_CreateJavaVM version=0x10002 nOptions=" + std::to_string(all.size()) +
                           " ignoreUnrecognized=1"));
  EXPECT_TRUE(recorded("pending exception at").empty());
  EXPECT_TRUE(r.logHasLine(L"calling main"));
  EXPECT_TRUE(r.logHasLine(L"dest JVM"));
  EXPECT_TRUE(r.logHasLine(L"launch done"));
}

TEST_F(JvmLaunch, IncludesFromTheSettingsLine) {
  set(keys::kVmOptions, "-include-options conf\\a.vmoptions -Dafter=1 -include-options");
  CreateDirectoryW(sc_.path(L"conf").c_str(), nullptr);
  // a.vmoptions includes b.vmoptions beside itself, b includes a again: a cycle.
  writeFileBytes(sc_.path(L"conf\\a.vmoptions"), "-Da\n-include-options b.vmoptions\n");
  writeFileBytes(sc_.path(L"conf\\b.vmoptions"), "-Db\n-include-options a.vmoptions\n");
  RunResult r = launch(L"/run");
  LAUNCH_OR_SKIP(r);
  ASSERT_EQ(r.exitCode, 0u) << utf8(r.log);
  Strings after = optionsAfterProperties();
  // a and b include each other, so the 32 reads expected alternate a, b, …, 16 of each, at indexes
  // 0–31, before -Dafter=1 at 32 and the bare -include-options at 33.
  ASSERT_GE(after.size(), 34u);
  EXPECT_EQ(std::count(after.begin(), after.end(), "-Da"), 16);
  EXPECT_EQ(std::count(after.begin(), after.end(), "-Db"), 16);
  EXPECT_EQ(after[32], "-Dafter=1");
  EXPECT_EQ(after[33], "-include-options");
  EXPECT_TRUE(r.logContains(L"ERROR: vmoptions includes nested deeper than 32, not read: " + sc_.path(L"conf\\")));
}

TEST_F(JvmLaunch, JavaArgumentsAndMainArguments) {
  set(keys::kJavaOptionArguments, "1");
  // Both -J arguments become options in order; x and y are main arguments.
  RunResult r = launch(L"/run -J-Xmx1g x -J-Xms64m y");
  LAUNCH_OR_SKIP(r);
  ASSERT_EQ(r.exitCode, 0u) << utf8(r.log);
  Strings after = optionsAfterProperties();
  EXPECT_EQ(Strings(after.begin(), after.begin() + 2), (Strings{"-Xmx1g", "-Xms64m"}));
  // In position 0 the argument also goes to main; later ones do not.
  EXPECT_EQ(mainArguments(), (Strings{"0 false", "1 com.example.Main", "2 ", "3 ", "4 false", "5 -J-Xmx1g", "6 x", "7 y"}));
}

TEST_F(JvmLaunch, ServiceChildMainArguments) {
  set(keys::kProgramArguments, "a b");
  set(keys::kVmOptions, "-Xrs");
  // The service name comes first, then the settings' program arguments a and b, then the remaining
  // command-line argument.
  RunResult r = launch(L"MySvc -verbose __sdx_restart");
  LAUNCH_OR_SKIP(r);
  ASSERT_EQ(r.exitCode, 0u) << utf8(r.log);
  EXPECT_EQ(mainArguments(),
            (Strings{"0 false", "1 com.example.Main", "2 ", "3 ", "4 false", "5 MySvc", "6 a", "7 b", "8 -verbose"}));
  Strings all = options();
  // The settings already hold -Xrs, so the service child is not expected to add a second one.
  EXPECT_EQ(std::count(all.begin(), all.end(), "-Xrs"), 1);
  EXPECT_FALSE(r.logHasLine(L"service: adding -Xrs"));
  EXPECT_EQ(option("-Dwendle.isService="), "-Dwendle.isService=true");
  // Service children get no -Dstrandix.noRedir option, which console /run launches always receive.
  EXPECT_EQ(option("-Dstrandix.noRedir"), "");
}

TEST_F(JvmLaunch, ServiceChildGetsXrs) {
  RunResult r = launch(L"MySvc __sdx_restart");
  LAUNCH_OR_SKIP(r);
  ASSERT_EQ(r.exitCode, 0u) << utf8(r.log);
  // Without -Xrs in the settings, the service child appends it as the very last option.
  EXPECT_EQ(options().back(), "-Xrs");
  EXPECT_TRUE(r.logHasLine(L"service: adding -Xrs"));
}

// A service child's failures after the runtime search go to the event log too,
// under the name the service runs under; an exception that ended main is
// named by its class and message. A console run writes no entries.
TEST_F(JvmLaunch, ServiceChildFailuresGoToTheEventLog) {
  const struct {
    const char* words;
    std::wstring entry;
  } cases[] = {
      // The search names the runtime by its canonical, lower-cased path.
      {"fail-create", L"The Java virtual machine could not be created with the Java runtime in " +
                          fromUtf8(asciiLower(utf8(javaHome_))) + L" (error -1)."},
      {"no-method=main", L"Main method not found."},
      {"main-throws",
       L"The application's main method ended with java.lang.IllegalStateException: thrown by the stand-in main"},
  };
  // Each failure runs twice: as a service child, where the entry is expected, and with /run, where
  // no entry may appear.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    RunResult r = launch(L"TypedName first __sdx_restart", c.words);
    LAUNCH_OR_SKIP(r);
    EXPECT_EQ(r.exitCode, 1u) << utf8(r.log);
    EXPECT_TRUE(r.logHasLine(L"event log entry under TypedName: " + c.entry)) << utf8(r.log);
    r = launch(L"/run", c.words);
    EXPECT_FALSE(r.logContains(L"event log entry")) << utf8(r.log);
  }
}

TEST_F(JvmLaunch, RedirectPathsInTheArguments) {
  set(keys::kRedirectStdout, "1");
  set(keys::kStdoutFile, "${launcher:sys.launcherDirectory}out.log");
  set(keys::kRedirectStderr, "1");
  set(keys::kStderrFile, "$HOME/out.log");
  // The launcher variable is expanded to the launcher's folder, while $HOME stays literal in main
  // argument 3.
  RunResult r = launch(L"/run-redirect");
  LAUNCH_OR_SKIP(r);
  ASSERT_EQ(r.exitCode, 0u) << utf8(r.log);
  Strings args = mainArguments();
  ASSERT_GE(args.size(), 4u);
  EXPECT_EQ(args[2], "2 " + dirUtf8() + "\\out.log");
  EXPECT_EQ(args[3], "3 $HOME/out.log");
  EXPECT_EQ(option("-Dstrandix.noRedir"), "");
}

TEST_F(JvmLaunch, ClassPathDirectives) {
  set(keys::kClassPath, "A0settings.jar");
  struct Case {
    const char* file;
    std::string expected;
  } cases[] = {
      {"-classpath C:\\only.jar\n", "-Djava.class.path=C:\\only.jar"},
      {"-classpath/p C:\\first.jar\n", "-Djava.class.path=C:\\first.jar;" + dirUtf8() + "\\settings.jar"},
      {"-classpath/a C:\\last.jar\n", "-Djava.class.path=" + dirUtf8() + "\\settings.jar;C:\\last.jar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeFileBytes(sc_.path(L"myservice.vmoptions"), c.file);
    RunResult r = launch(L"/run");
    LAUNCH_OR_SKIP(r);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(option("-Djava.class.path="), c.expected);
    // Nothing was extracted: no directory was scanned.
    EXPECT_EQ(option("-Dwendle.tempDir="), "-Dwendle.tempDir=");
  }
}

TEST_F(JvmLaunch, MissingRequiredEntries) {
  struct Case {
    const char* entries;
    const char* stderrText;
  } cases[] = {
      {"S1nolib", "Class path entry nolib is missing."},
      {"E1WENDLE_NO_SUCH_VARIABLE", "Variable WENDLE_NO_SUCH_VARIABLE is not set."},
  };
  // Each missing required entry must stop the launch before the VM is created, with its message at
  // the start of standard error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    set(keys::kClassPath, c.entries);
    RunResult r = launch(L"/run");
    LAUNCH_OR_SKIP(r);
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_EQ(r.err.rfind(c.stderrText, 0), 0u) << r.err;
    EXPECT_TRUE(recorded("JNI_CreateJavaVM").empty());
  }
}

TEST_F(JvmLaunch, ManpathHidesTheConsoleCodepage) {
  RunOptions o;
  // With MANPATH set, no console code page property is passed; without it, the value starts with
  // cp.
  o.env[L"MANPATH"] = L"/usr/share/man";
  RunResult r = launch(L"/run", "", o);
  LAUNCH_OR_SKIP(r);
  ASSERT_EQ(r.exitCode, 0u);
  EXPECT_EQ(option("-Dwendle.consoleCodepage="), "");
  r = launch(L"/run");
  EXPECT_EQ(option("-Dwendle.consoleCodepage=").rfind("-Dwendle.consoleCodepage=cp", 0), 0u);
}

// The stand-in's reading main (the service tests send it "0"): here its input
// is NUL, so it sees the end at once and main returns normally.
TEST_F(JvmLaunch, MainThatReadsItsInputEndsWithIt) {
  RunResult r = launch(L"/run", "main-stdin");
  LAUNCH_OR_SKIP(r);
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_TRUE(recordedLine("stdin end")) << record_;
  EXPECT_TRUE(r.logHasLine(L"launch done"));
}

// Every row of the failure table: behaviour of the stand-in, exit code, the
// log lines in order and what standard error begins with.
struct FailureCase {
  const char* name;
  const char* words;
  bool strandix;
  uint32_t exitCode;
  std::vector<const wchar_t*> logLines;
  const char* stderrStart;  // null: not checked
  // True when the record shows both a call to a com/ method and main arguments.
  bool mainCalled;
};

TEST_F(JvmLaunch, FailureTable) {
  const FailureCase cases[] = {
      {"creation fails", "fail-create", false, 1, {L"Creating JVM", L"ERROR: could not initialize JVM"}, nullptr, false},
      {"launcher class missing", "no-class=com/wendle/runtime/WinLauncher", false, 1,
       {L"ERROR: could not find main class"}, "Main class not found.", false},
      {"main missing", "no-method=main", false, 1, {L"ERROR: could not find main method"}, "Main method not found.", false},
      {"main throws", "main-throws", false, 1,
       {L"calling main", L"main returned", L"ERROR: an exception occurred",
        L"ERROR: java.lang.IllegalStateException: thrown by the stand-in main", L"ERROR: could not call main"},
       "Exception in thread \"main\" java.lang.IllegalStateException: thrown by the stand-in main", true},
      {"parameter array not made", "null-array", false, 1, {L"param count: 5"}, "Assertion failed: paramArray", false},
      {"parameter string not made", "null-string", false, 1, {L"param 0: false"}, "Assertion failed: jstr", false},
      {"first run class missing", "no-class=com/strandix/runtime/launcher/FirstRun", true, 1, {}, "The launcher failed with error 14.", false},
      {"first run method missing", "no-method=firstRun", true, 1, {}, "The launcher failed with error 15.", false},
      {"first run says no", "firstrun-false", true, 0,
       {L"checkFirstRun stopped further execution", L"dest JVM", L"launch done"}, nullptr, false},
      {"first run throws", "firstrun-throws", true, 0,
       {L"ERROR: an exception occurred", L"ERROR: java.lang.RuntimeException: thrown by the stand-in firstRun",
        L"checkFirstRun stopped further execution", L"launch done"},
       "Exception in thread \"main\" java.lang.RuntimeException", false},
      {"helper library missing", "", true, 0, {L"load helper dll", L"launch done"}, nullptr, true},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The installation folder with .strandix\firstrun is created only for strandix rows; the
    // flavour is set again for every row.
    std::wstring home = sc_.path(L"apphome");
    if (c.strandix) {
      set(keys::kFlavour, "i");
      set(keys::kInstallationDirectory, utf8(home));
      CreateDirectoryW(home.c_str(), nullptr);
      CreateDirectoryW((home + L"\\.strandix").c_str(), nullptr);
      writeFileBytes(home + L"\\.strandix\\firstrun", "");
    } else {
      set(keys::kFlavour, "w");
    }
    RunResult r = launch(L"/run", c.words);
    LAUNCH_OR_SKIP(r);
    EXPECT_EQ(r.exitCode, c.exitCode) << utf8(r.log);
    std::vector<std::wstring> lines = r.logLines();
    auto at = lines.begin();
    // Each search starts at the previous match, so the lines must appear in this order; a line
    // that is not found makes every later search fail too.
    for (const wchar_t* expected : c.logLines) {
      at = std::find(at, lines.end(), std::wstring(expected));
      EXPECT_NE(at, lines.end()) << "missing or out of order: " << utf8(expected) << "\n" << utf8(r.log);
    }
    if (c.stderrStart != nullptr) {
      EXPECT_EQ(r.err.rfind(c.stderrStart, 0), 0u) << r.err;
    }
    EXPECT_EQ(!recorded("call com/").empty() && !mainArguments().empty(), c.mainCalled);
    EXPECT_TRUE(recorded("pending exception at").empty()) << record_;
  }
}

// A failed creation is shown, not only logged: the runtime's home as a plain
// path (no "\bin\..", no trailing backslash) and the code the runtime returned,
// in message 3010 when the payload has it, else in the built-in text.
TEST_F(JvmLaunch, FailedCreationNamesTheRuntimeAndItsCode) {
  std::string home = utf8(javaHome_);
  std::string builtIn =
      "The Java virtual machine could not be created with the Java runtime in " + home + " (error -1).";
  struct Case {
    const char16_t* message;  // null: the payload has none
    std::string shown;
  } cases[] = {
      {nullptr, builtIn},
      {u"VM {1} at {0}: {0}", "VM -1 at " + home + ": {0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The payload is restored right after the launch so that message 3010 does not reach the next
    // case, even if that case is skipped.
    payload::Payload saved = payload_;
    if (c.message) payload_.messages.push_back({keys::kMsgVmNotCreated, c.message});
    RunOptions o;
    o.log = false;  // the text alone, without the log's name
    RunResult r = launch(L"/run", "fail-create", o);
    payload_ = saved;
    LAUNCH_OR_SKIP(r);
    EXPECT_EQ(r.exitCode, 1u);
    // Trailing line endings are removed so that the text alone is compared.
    std::string err = r.err;
    while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
    // The search canonicalises the runtime's path in lower case.
    EXPECT_EQ(CompareStringOrdinal(fromUtf8(err).c_str(), -1, fromUtf8(c.shown).c_str(), -1, TRUE), CSTR_EQUAL)
        << r.err;
    EXPECT_TRUE(recorded("call com/").empty());
  }
}

TEST_F(JvmLaunch, SplashLookupsFailWithoutStoppingTheLaunch) {
  set(keys::kSplashEnabled, "1");
  set(keys::kSplashCall, "1");
  set(keys::kSplashArg3, "Loading");
  set(keys::kSplashArg2, "3");
  set(keys::kInstallationDirectory, utf8(sc_.dir()));
  struct Case {
    const char* words;
    // For these cases the launch must still exit 0, with main called.
    const char* flavour;  // "i": the launcher class is not the splash class
    const wchar_t* error;
  } cases[] = {
      {"no-method=initAwtSplashConfig", "w", L"ERROR: could not find method for splash properties"},
      {"no-class=com/wendle/runtime/WinLauncher", "i", L"ERROR: could not find main class for splash properties"},
      {"", "w", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    set(keys::kFlavour, c.flavour);
    RunResult r = launch(L"/run", c.words);
    LAUNCH_OR_SKIP(r);
    EXPECT_EQ(r.exitCode, 0u) << utf8(r.log);
    if (c.error != nullptr) {
      EXPECT_TRUE(r.logHasLine(c.error)) << utf8(r.log);
    }
    EXPECT_FALSE(mainArguments().empty());
    EXPECT_FALSE(r.logContains(L"an exception occurred"));
    EXPECT_TRUE(recorded("pending exception at").empty()) << record_;
  }
  // record_ is from the loop's last case (no error, flavour w), so this is the call the successful
  // lookup recorded.
  EXPECT_EQ(recorded("call com/wendle/runtime/WinLauncher.initAwtSplashConfig "),
            (Strings{"1 3 \"Loading\" 0 0 \"\" 0 0 \"\" 0 0 \"\" 0 0"}));
  // Without key 10123 there is no splash call and no error.
  set(keys::kSplashCall, "0");
  // Turning the splash call off must remove both the call and any splash log line.
  RunResult r = launch(L"/run");
  EXPECT_TRUE(recorded("call com/wendle/runtime/WinLauncher.initAwtSplashConfig").empty());
  EXPECT_FALSE(r.logContains(L"splash properties"));
}

TEST_F(JvmLaunch, HelperLibrary) {
  std::wstring home = sc_.path(L"apphome");
  set(keys::kFlavour, "i");
  set(keys::kInstallationDirectory, utf8(home));
  CreateDirectoryW(home.c_str(), nullptr);
  CreateDirectoryW((home + L"\\.strandix").c_str(), nullptr);
  // Copying the helper as .strandix\sdxinst.dll makes the launch register its natives and call
  // initFromLauncher.
  ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_HELPER_DLL).c_str(), (home + L"\\.strandix\\sdxinst.dll").c_str(), FALSE));
  RunResult r = launch(L"/run");
  LAUNCH_OR_SKIP(r);
  EXPECT_EQ(r.exitCode, 0u) << utf8(r.log);
  EXPECT_TRUE(recordedLine("registerNatives env module logError"));
  EXPECT_EQ(recorded("call com/strandix/runtime/installer/platform/win32/Common.initFromLauncher "), Strings{"1"});
  // In this installation, the class path is .strandix\sdxruntime.jar alone.
  EXPECT_EQ(option("-Djava.class.path="), "-Djava.class.path=" + utf8(home) + "\\.strandix\\sdxruntime.jar");

  // A failed registration is logged, and a second initFromLauncher call is recorded with 0, but
  // the launch still exits 0.
  r = launch(L"/run", "register-fails");
  EXPECT_TRUE(r.logHasLine(L"ERROR: registering helper dll failed"));
  EXPECT_EQ(recorded("call com/strandix/runtime/installer/platform/win32/Common.initFromLauncher "),
            (Strings{"1", "0"}));
  EXPECT_EQ(r.exitCode, 0u);

  // A library without the export.
  ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_JVM_DLL).c_str(), (home + L"\\.strandix\\sdxinst.dll").c_str(), FALSE));
  r = launch(L"/run");
  EXPECT_TRUE(r.logHasLine(L"ERROR: did not find register natives in helper dll"));
  EXPECT_EQ(r.exitCode, 0u);
}

// Runs once per locale (see CMakeLists.txt): de_DE for the locale options,
// ja_JP for narrow paths in code page 932.
TEST_F(JvmLaunch, InLocaleOptionsAndDoubleBytePaths) {
  const char* locale = std::getenv("WENDLE_TEST_LOCALE");
  if (locale == nullptr) GTEST_SKIP() << "runs only as a registered locale test";
  if (std::string(locale) == "de_DE") {
    RunResult r = launch(L"/run -Dsun.locale.formatasdefault=false");
    LAUNCH_OR_SKIP(r);
    // de_DE adds -Duser.language and -Duser.country after the command-line -D option; the class
    // path is empty.
    EXPECT_EQ(optionsAfterProperties(),
              (Strings{"-Dsun.locale.formatasdefault=false", "-Duser.language=de", "-Duser.country=DE",
                       "-Djava.class.path=", "-Dstrandix.noRedir=true"}));
    return;
  }
  // \u8868 is 0x95 0x5C in code page 932: its second byte is a backslash.
  ASSERT_EQ(GetACP(), 932u);
  std::wstring home = sc_.path(L"\u8868");
  CreateDirectoryW(home.c_str(), nullptr);
  // n counts the terminating NUL, so the string gets n − 1 bytes; a failed conversion (n ≤ 0)
  // gives an empty string.
  int n = WideCharToMultiByte(CP_ACP, 0, home.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrowHome(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_ACP, 0, home.c_str(), -1, narrowHome.data(), n, nullptr, nullptr);
  set(keys::kFlavour, "i");
  set(keys::kInstallationDirectory, narrowHome);
  RunResult r = launch(L"/run");
  LAUNCH_OR_SKIP(r);
  EXPECT_EQ(r.exitCode, 0u) << utf8(r.log);
  // The class path must name the folder by its full wide name, with the 0x5C byte not taken as a
  // separator.
  EXPECT_EQ(option("-Djava.class.path="), "-Djava.class.path=" + utf8(home) + "\\.strandix\\sdxruntime.jar");
}

// Narrow text of the ANSI code page (settings lines, the default options file,
// the launcher's own folder, the installation folder) reaches the VM and the
// file functions with every character it had. Runs in the default locale (1252:
// bytes 80 8A) and once more under 932 (see CMakeLists.txt: one character of
// bytes 95 5C).
TEST_F(JvmLaunch, NarrowTextKeepsItsCharacters) {
  UINT acp = GetACP();
  if (acp != 1252 && acp != 932) GTEST_SKIP() << "runs under code pages 1252 and 932";
  // Each code page gets characters whose ANSI bytes are checked on the next line.
  std::wstring chars = acp == 932 ? L"\u8868" : L"\u20ac\u0160";
  auto ansi = [](const std::wstring& w) {
    int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
  };
  // Proves that the chosen characters really become these bytes, so the test exercises what its
  // name says.
  ASSERT_EQ(ansi(chars), acp == 932 ? "\x95\x5C" : "\x80\x8A");

  // The launcher in a folder of that name, which is also the installation folder
  // with the location file and the helper library.
  std::wstring home = sc_.path(L"app" + chars);
  CreateDirectoryW(home.c_str(), nullptr);
  CreateDirectoryW((home + L"\\.strandix").c_str(), nullptr);
  // The runtime's location is written in ANSI text, and "Using preferred location" shows the
  // launch read it.
  ASSERT_TRUE(writeFileBytes(home + L"\\.strandix\\pref_jre.cfg", ansi(javaHome_) + "\r\n"));
  ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_HELPER_DLL).c_str(), (home + L"\\.strandix\\sdxinst.dll").c_str(), FALSE));
  // The build puts the launcher in the subfolder, so myservice.vmoptions is read from there too.
  exeName_ = L"app" + chars + L"\\myservice.exe";
  ASSERT_TRUE(writeFileBytes(home + L"\\myservice.vmoptions", "-Dfile=" + ansi(chars) + "\r\n"));
  set(keys::kFlavour, "i");
  set(keys::kInstallationDirectory, ansi(home));
  set(keys::kVmOptions, "-Dsettings=" + ansi(chars) + " -Dhome=%WENDLE_EXEDIR%");
  set(keys::kVersionOptionCount, "1");
  set(keys::versionPrefixKey(0), "17");
  set(keys::versionOptionKey(0), "-Dversion=" + ansi(chars));

  RunResult r = launch(L"/run");
  LAUNCH_OR_SKIP(r);
  EXPECT_EQ(r.exitCode, 0u) << utf8(r.log);
  EXPECT_EQ(option("-Dsettings="), "-Dsettings=" + utf8(chars));
  EXPECT_EQ(option("-Dhome="), "-Dhome=" + utf8(home) + "\\");
  EXPECT_EQ(option("-Dversion="), "-Dversion=" + utf8(chars));
  EXPECT_EQ(option("-Dfile="), "-Dfile=" + utf8(chars));
  EXPECT_TRUE(r.logHasLine(L"Using preferred location")) << utf8(r.log);
  EXPECT_TRUE(recordedLine("registerNatives env module logError"));
}

// Options files saved as UTF-8 with the mark (the default file and an included
// one), in code page 1252 and 932: the first option keeps its effect, and a
// line with a character the code page cannot hold (é has only a best fit in
// 932, 表 nothing in 1252) is left out with an error naming file and line.
TEST_F(JvmLaunch, InLocaleUtf8MarkedOptionsFiles) {
  const char* locale = std::getenv("WENDLE_TEST_LOCALE");
  if (locale == nullptr) GTEST_SKIP() << "runs only as a registered locale test";
  const std::string mark = "\xEF\xBB\xBF";
  writeFileBytes(sc_.path(L"myservice.vmoptions"), mark + "-Xmx2g\r\n-Dname=caf\xC3\xA9\r\n-Djp=\xE8\xA1\xA8\r\n"
                                                      "-include-options inc.vmoptions\r\n");
  writeFileBytes(sc_.path(L"inc.vmoptions"), mark + "-Dinc=\xC3\xBC\n-Dok=1\n");
  RunResult r = launch(L"/run");
  LAUNCH_OR_SKIP(r);
  EXPECT_EQ(r.exitCode, 0u) << utf8(r.log);
  Strings expected;
  std::vector<std::wstring> refused;
  if (GetACP() == 932) {
    expected = {"-Xmx2g", "-Djp=\xE8\xA1\xA8", "-Dok=1"};
    refused = {sc_.path(L"myservice.vmoptions") + L" line 2: ", sc_.path(L"inc.vmoptions") + L" line 1: "};
  } else {
    ASSERT_EQ(GetACP(), 1252u);
    expected = {"-Xmx2g", "-Dname=caf\xC3\xA9", "-Dinc=\xC3\xBC", "-Dok=1"};
    refused = {sc_.path(L"myservice.vmoptions") + L" line 3: "};
  }
  expected.push_back("-Djava.class.path=");
  expected.push_back("-Dstrandix.noRedir=true");
  EXPECT_EQ(optionsAfterProperties(), expected);
  for (const std::wstring& line : refused) EXPECT_TRUE(r.logContains(L"ERROR: " + line)) << utf8(r.log);
  // Exactly one "not in the code page" error is expected for each refused line.
  size_t errors = 0;
  for (const std::wstring& l : r.logLines())
    errors += l.find(L": not in the code page, left out") != std::wstring::npos;
  EXPECT_EQ(errors, refused.size()) << utf8(r.log);
}

}  // namespace
}  // namespace wendle::test

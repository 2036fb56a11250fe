// The diagnose run mode seen from outside: launcher copies with /diagnose (and
// --json) against stand-in runtimes. The report names every candidate with
// its source, version and refusal, the options and class path a service start
// would pass, the single-instance state and the installed service; the run
// creates no VM (the stand-in records no JNI_CreateJavaVM) and leaves no
// extraction directory behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/ConfigKeys.h"
#include "support/JsonValue.h"
#include "support/Scenario.h"

namespace wendle::test {
namespace {

using Strings = std::vector<std::string>;

// Each test builds launcher copies from payload_ and runs them through diagnose(), which also
// checks what every diagnosis must keep. Runtimes are folders made by makeRuntime, and the
// recording jvm.dll writes to record.txt in the scenario folder.
class Diagnose : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test copies this java.exe into its runtimes, so without it the whole suite is skipped
    // rather than failed.
    if (!pathExists(hostPath(WENDLE_STANDIN_JAVA_EXE))) GTEST_SKIP() << "no stand-in java.exe built";
    payload_ = basePayload();
    // The payload needs this message text so that a missing required class path entry produces the
    // "Class path entry ..." line that ARequiredClassPathEntryMissingFailsTheDiagnosis looks for.
    payload_.messages.push_back({keys::kMsgClassPathEntryMissing, u"Class path entry {0} is missing."});
    set(keys::kMainClass, "com.example.Main");
  }

  // Changes only payload_, so a change takes effect at the next buildLauncher call, which diagnose
  // makes by default.
  void set(int32_t key, const std::string& value) { setSetting(payload_, key, value); }

  // A runtime folder with the stand-ins; dll is the jvm.dll to copy (none when empty).
  std::wstring makeRuntime(const std::wstring& name, const std::string& version,
                           const std::string& dll = WENDLE_STANDIN_JVM_DLL) {
    // The home has the layout bin\java.exe and bin\server\jvm.dll, and the reported candidate path
    // is this folder.
    std::wstring home = sc_.path(name);
    // Return values are ignored, so a folder left by an earlier call with the same name is reused.
    for (const std::wstring& d : {home, home + L"\\bin", home + L"\\bin\\server"}) CreateDirectoryW(d.c_str(), nullptr);
    std::wstring javaExe = home + L"\\bin\\java.exe";
    EXPECT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_JAVA_EXE).c_str(), javaExe.c_str(), FALSE));
    // The version cache knows a java.exe by its path and last write: a copy
    // keeps the stand-in's time, and an earlier test process of the same id
    // had the same path. Written now, the first search here reads the version.
    HANDLE file = CreateFileW(javaExe.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Only the last write time (the third FILETIME argument) is set, because that is the part of
    // the cache key the copy would otherwise share with older runs.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    EXPECT_TRUE(file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &now));
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    // An empty dll leaves bin\server without jvm.dll, which gives the "no jvm.dll in its variant
    // directories" refusal.
    if (!dll.empty()) {
      EXPECT_TRUE(writeFileBytes(home + L"\\bin\\server\\jvm.dll", readFileBytes(hostPath(dll))));
    }
    // The tests expect the version given here to be reported with "java.exe -version" as its
    // source the first time this java.exe is seen.
    EXPECT_TRUE(writeFileBytes(home + L"\\bin\\java.cfg", "openjdk version \"" + version + "\" 2023-10-17\n"));
    return home;
  }

  // With an empty javaHome, WENDLE_JAVA_HOME maps to nullopt rather than to an empty string, so
  // only the location entries and variables under test can yield a runtime.
  RunOptions options(const std::wstring& javaHome = L"") {
    RunOptions o;
    if (javaHome.empty())
      o.env[L"WENDLE_JAVA_HOME"] = std::nullopt;
    else
      o.env[L"WENDLE_JAVA_HOME"] = javaHome;
    o.env[L"STRANDIX_JAVA_HOME"] = std::nullopt;
    // The record file goes in the scenario folder, where diagnose() deletes it before each run and
    // checks it afterwards.
    o.env[L"WENDLE_STANDIN_JVM_RECORD"] = sc_.path(L"record.txt");
    // An empty word list gives the recording VM its default behaviour; tests that need a blocking
    // main override it.
    o.env[L"WENDLE_STANDIN_JVM"] = L"";
    return o;
  }

  // Runs the launcher, built anew from the payload unless another instance of it runs.
  RunResult diagnose(const std::wstring& arguments, RunOptions o, bool build = true) {
    // With build false the existing copy is run unchanged, because while another instance runs
    // from that file a fresh build could not replace it.
    std::wstring exe = build ? sc_.buildLauncher(payload_, exeName_) : sc_.path(exeName_);
    EXPECT_FALSE(exe.empty());
    // The record is deleted first so that a JNI_CreateJavaVM written by an earlier run cannot fail
    // this run's check.
    DeleteFileW(sc_.path(L"record.txt").c_str());
    RunResult r = sc_.run(exe, arguments, o);
    // What every diagnosis keeps: no VM, nothing left in the temporary folder.
    EXPECT_EQ(readFileBytes(sc_.path(L"record.txt")).find("JNI_CreateJavaVM"), std::string::npos);
    // Any entry of the temporary folder whose name begins with wdl counts as an extraction
    // directory this run left behind.
    for (const std::wstring& name : listDir(sc_.tempDir()))
      EXPECT_NE(name.compare(0, 3, L"wdl"), 0) << toUtf8(name) << " left behind";
    return r;
  }

  // Splits on \n and drops one trailing \r, so "a\r\n\r\nb\n" gives {"a", "", "b"}; a final
  // newline adds no empty line because start then equals the size.
  static Strings lines(const std::string& text) {
    Strings out;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
      start = end + 1;
    }
    return out;
  }
  static bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : lines(text))
      if (l == line) return true;
    return false;
  }

  // The search names runtimes by their canonical, lower-cased paths: expectations use asciiLower.
  std::string p(const std::wstring& wide) const { return toUtf8(wide); }

  // The candidates of a JSON report, one line each: "<source> <path> <version> (<how>): <refusal>",
  // with "chosen " in front of the chosen one.
  Strings candidates(const JsonValue& v) const {
    Strings out;
    // For example, {"chosen":true,"source":"location
    // entry","path":"C:\\X","version":"17.0.9","versionFrom":"cache"} becomes "chosen location
    // entry c:\x 17.0.9 (cache)". The version and refusal parts are left out when their text is
    // empty.
    for (const JsonValue& c : v["javaRuntimeCandidates"].items) {
      std::string line = c["chosen"].boolean ? "chosen " : "";
      line += p(c["source"].text) + " " + asciiLower(p(c["path"].text));
      if (!c["version"].text.empty()) line += " " + p(c["version"].text) + " (" + p(c["versionFrom"].text) + ")";
      if (!c["refused"].text.empty()) line += ": " + p(c["refused"].text);
      out.push_back(line);
    }
    return out;
  }
  // Keeps only each item's text, so non-string items become empty strings.
  static Strings texts(const JsonValue& list) {
    Strings out;
    for (const JsonValue& item : list.items) out.push_back(toUtf8(item.text));
    return out;
  }

  // Gives the folder, the temporary directory, builds and runs; every path in these tests comes
  // from it.
  Scenario sc_;
  payload::Payload payload_;
  // Also names the options file the launcher reads beside itself, myservice.vmoptions.
  std::wstring exeName_ = L"myservice.exe";
};

// The optional lives in a variable named after v, so the reference stays valid for the rest of the
// test and two parses (v, w) can share one test. ASSERT_TRUE returns from the test when the output
// is not JSON.
#define PARSED_OR_FAIL(v, r)                               \
  std::optional<JsonValue> parsed_##v = JsonReader::parse(r.out); \
  ASSERT_TRUE(parsed_##v) << r.out << r.err;                \
  const JsonValue& v = *parsed_##v

// Each case reaches the same runtime through a different kind of source, and exactly one chosen
// candidate is expected for each.
TEST_F(Diagnose, ARuntimeFromEachKindOfSource) {
  std::wstring home = makeRuntime(L"jre", "17.0.9");
  std::string h = asciiLower(p(home));
  struct Case {
    const char* locations;
    std::map<std::wstring, std::optional<std::wstring>> env;
    bool javaHome;
    std::string source;
  } cases[] = {
      {"A", {}, false, "location entry"},
      {"EMY_JAVA", {{L"MY_JAVA", home}}, false, "environment variable"},
      {"S", {{L"PATH", home + L"\\bin;C:\\windows\\system32;C:\\windows"}}, false, "PATH search"},
      {"", {}, true, "WENDLE_JAVA_HOME"},
  };
  // Every case uses the same java.exe, so only the first run asks it; the later ones are expected
  // to report "cache" as the source of the version.
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string locations = c.locations;
    // "A" followed by the lower-cased home makes a location entry, for example "Ac:\...\jre".
    if (locations == "A") locations += h;
    set(keys::kJvmLocations, locations);
    RunOptions o = options(c.javaHome ? home : L"");
    for (const auto& kv : c.env) o.env[kv.first] = kv.second;
    RunResult r = diagnose(L"/diagnose --json", o);
    EXPECT_EQ(r.exitCode, 0u) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    PARSED_OR_FAIL(v, r);
    // The first run asks the new java.exe; later ones find its version cached.
    EXPECT_EQ(candidates(v), Strings{"chosen " + c.source + " " + h + " 17.0.9 (" +
                                     (first ? "java.exe -version" : "cache") + ")"});
    first = false;
  }
}

// The candidates are expected in the order of the location string, one refusal for each rule,
// ending with the chosen runtime; nothing after the chosen one is listed.
TEST_F(Diagnose, EveryRefusalWithItsReasonThenTheChosenRuntime) {
  set(keys::kMinJavaVersion, "11");
  set(keys::kMaxJavaVersion, "21");
  set(keys::kReleaseFile, "1");
  std::string old = asciiLower(p(makeRuntime(L"old", "1.8.0_292")));
  std::string young = asciiLower(p(makeRuntime(L"young", "22.0.1")));
  // With the release file setting on, young's version comes from this file, so its source reads
  // "release file" and not "java.exe -version".
  writeFileBytes(sc_.path(L"young\\release"), "JAVA_VERSION=\"22.0.1\"\n");
  std::string ea = asciiLower(p(makeRuntime(L"ea", "17-ea")));
  std::string nodll = asciiLower(p(makeRuntime(L"nodll", "17.0.1", "")));
  std::string good = asciiLower(p(makeRuntime(L"good", "17.0.9")));
  CreateDirectoryW(sc_.path(L"empty").c_str(), nullptr);
  std::string empty = asciiLower(p(sc_.path(L"empty")));
  set(keys::kJvmLocations, "A" + old + ";A" + young + ";EEA_JAVA;A" + empty + ";A" + nodll + ";A" + good);
  RunOptions o = options();
  o.env[L"EA_JAVA"] = sc_.path(L"ea");
  RunResult r = diagnose(L"/diagnose --json", o);
  EXPECT_EQ(r.exitCode, 0u) << r.out << r.err;
  PARSED_OR_FAIL(v, r);
  EXPECT_EQ(candidates(v), (Strings{
      "location entry " + old + " 1.8.0_292 (java.exe -version): below the minimum 11",
      "location entry " + young + " 22.0.1 (release file): above the maximum 21",
      "environment variable " + ea + " 17-ea (java.exe -version): pre-release",
      "location entry " + empty + ": no java.exe",
      "location entry " + nodll + " 17.0.1 (java.exe -version): no jvm.dll in its variant directories",
      "chosen location entry " + good + " 17.0.9 (java.exe -version)",
  }));
  // The text run repeats the search, so old's version now comes from the cache; the text form uses
  // CRLF lines and two-space indents.
  RunResult text = diagnose(L"/diagnose", o);
  EXPECT_NE(text.out.find("\r\n  - source: location entry\r\n    path: " + old + "\r\n    version: 1.8.0_292\r\n"
                          "    version from: cache\r\n    refused: below the minimum 11\r\n    chosen: no\r\n"),
            std::string::npos)
      << text.out;
}

TEST_F(Diagnose, NoRuntimeAtAll) {
  set(keys::kJvmLocations, "");
  // Without locations or WENDLE_JAVA_HOME, no candidate exists, and the diagnosis still prints its
  // sections but exits with 1 and says the VM would not be created.
  RunResult r = diagnose(L"/diagnose", options());
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_NE(r.err.find("No suitable Java runtime (64)."), std::string::npos) << r.err;
  EXPECT_TRUE(hasLine(r.out, "java runtime candidates:")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "failures:")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "  - No suitable Java runtime (64).")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "start would create the vm: no"));
  EXPECT_FALSE(hasLine(r.out, "vm options:"));
}

// A service child reports its failure to the event log under the name the
// service runs under (its first argument): the reporter's log line shows the
// entry (Wine's event log only traces it). The diagnosis and a console run
// write none.
TEST_F(Diagnose, OnlyAServiceStartReportsItsFailureToTheEventLog) {
  set(keys::kJvmLocations, "");
  // The first argument is the service name, and __sdx_restart marks the run as a service child,
  // which is the only mode expected to write an event log entry.
  RunResult start = diagnose(L"TypedName first __sdx_restart", options());
  EXPECT_EQ(start.exitCode, 1u);
  EXPECT_NE(start.err.find("No suitable Java runtime (64)."), std::string::npos) << start.err;
  EXPECT_TRUE(start.logHasLine(L"event log entry under TypedName: No suitable Java runtime (64).")) << start.err;
  EXPECT_FALSE(start.logContains(L"RegisterEventSource failed")) << start.err;
  EXPECT_FALSE(start.logContains(L"ReportEvent failed")) << start.err;
  // These two modes fail the same way but must not write any event log entry.
  for (const wchar_t* arguments : {L"/diagnose", L"/run"}) {
    RunResult r = diagnose(arguments, options());
    EXPECT_NE(r.err.find("No suitable Java runtime (64)."), std::string::npos) << r.err;
    EXPECT_FALSE(r.logContains(L"event log entry")) << toUtf8(arguments);
  }
}

TEST_F(Diagnose, AJvmDllWithoutTheEntryEndsTheSearchAsChosen) {
  // The helper dll lacks JNI_CreateJavaVM, so the first candidate is chosen and then fails; the
  // good runtime after it is never listed.
  std::string bad = asciiLower(p(makeRuntime(L"noentry", "17.0.9", WENDLE_STANDIN_HELPER_DLL)));
  std::string good = asciiLower(p(makeRuntime(L"good", "17.0.9")));
  set(keys::kJvmLocations, "A" + bad + ";A" + good);
  RunResult r = diagnose(L"/diagnose --json", options());
  EXPECT_EQ(r.exitCode, 1u);
  PARSED_OR_FAIL(v, r);
  EXPECT_EQ(candidates(v),
            Strings{"chosen location entry " + bad + " 17.0.9 (java.exe -version): a jvm.dll without JNI_CreateJavaVM"});
  EXPECT_FALSE(v["failures"].items.empty()) << r.out;
  EXPECT_FALSE(v["startWouldCreateTheVm"].boolean);
}

// The options and class path are those a service start passes: the same
// launcher started as the service's child records them in the stand-in VM.
TEST_F(Diagnose, OptionsAndClassPathAsAServiceStartAssemblesThem) {
  std::wstring home = makeRuntime(L"jre", "17.0.9");
  set(keys::kVmOptions, "-Xmx256m -include-options common.vmoptions");
  set(keys::kClassPath, "A0lib\\app.jar");
  CreateDirectoryW(sc_.path(L"lib").c_str(), nullptr);
  writeFileBytes(sc_.path(L"lib\\app.jar"), "jar");
  writeFileBytes(sc_.path(L"common.vmoptions"), "-Dcommon=1\r\n-classpath/a " + p(sc_.path(L"gone.jar")) + "\r\n");
  writeFileBytes(sc_.path(L"myservice.vmoptions"), "-Dfile=1\n");
  // The trailing arguments reach mainArguments, and a plain copy of the options must match what a
  // real start records.
  RunResult r = diagnose(L"/diagnose --json first second", options(home));
  ASSERT_EQ(r.exitCode, 0u) << r.out << r.err;
  PARSED_OR_FAIL(v, r);
  Strings reported = texts(v["vmOptions"]);

  // This reuses the executable diagnose just built and runs it as a service child, so the
  // recording VM writes the options actually passed.
  RunResult start = sc_.run(sc_.path(exeName_), L"first second __sdx_restart", options(home));
  ASSERT_EQ(start.exitCode, 0u) << start.err;
  Strings recorded;
  for (const std::string& l : lines(readFileBytes(sc_.path(L"record.txt"))))
    if (l.rfind("option ", 0) == 0) recorded.push_back(l.substr(7));
  // The extraction directory is each run's own; the semaphore is the start's alone.
  auto comparable = [](const Strings& options) {
    Strings out;
    for (const std::string& o : options)
      if (o.rfind("-Dwendle.tempDir=", 0) != 0 && o.rfind("-Dwendle.semaphoreName=", 0) != 0) out.push_back(o);
    return out;
  };
  EXPECT_EQ(comparable(reported), comparable(recorded)) << r.out;
  // -Xrs is expected because a service start adds it, and -Dcommon=1 because the included options
  // file is read.
  EXPECT_NE(std::find(reported.begin(), reported.end(), "-Xrs"), reported.end());
  EXPECT_NE(std::find(reported.begin(), reported.end(), "-Dcommon=1"), reported.end());

  const JsonValue& classPath = v["classPath"];
  // The first entry comes from the settings (A0lib\app.jar, which exists) and the second from
  // common.vmoptions' -classpath/a (gone.jar, which is absent).
  ASSERT_EQ(classPath.items.size(), 2u) << r.out;
  EXPECT_EQ(p(classPath[0]["path"].text), p(sc_.path(L"lib\\app.jar")));
  EXPECT_TRUE(classPath[0]["exists"].boolean);
  EXPECT_EQ(p(classPath[1]["path"].text), p(sc_.path(L"gone.jar")));
  EXPECT_FALSE(classPath[1]["exists"].boolean);
  EXPECT_EQ(p(v["mainClass"].text), "com.example.Main");
  Strings arguments = texts(v["mainArguments"]);
  ASSERT_GE(arguments.size(), 2u);
  // Only the last two arguments are compared; the ones before them belong to the launcher's fixed
  // protocol.
  EXPECT_EQ(Strings(arguments.end() - 2, arguments.end()), (Strings{"first", "second"}));
}

TEST_F(Diagnose, ARequiredClassPathEntryMissingFailsTheDiagnosis) {
  std::wstring home = makeRuntime(L"jre", "17.0.9");
  set(keys::kClassPath, "A1lib\\absent.jar");
  RunResult r = diagnose(L"/diagnose --json", options(home));
  EXPECT_EQ(r.exitCode, 1u) << r.out;
  EXPECT_NE(r.err.find("Class path entry "), std::string::npos) << r.err;
  PARSED_OR_FAIL(v, r);
  Strings failures = texts(v["failures"]);
  ASSERT_EQ(failures.size(), 1u) << r.out;
  EXPECT_EQ(failures[0].rfind("Class path entry ", 0), 0u);
  EXPECT_NE(r.err.find(failures[0]), std::string::npos);
}

// The first instance blocks in main until the release file appears, so the diagnosis runs while it
// is still alive.
TEST_F(Diagnose, ASecondInstanceIsReportedWithoutEndingTheDiagnosis) {
  std::wstring home = makeRuntime(L"jre", "17.0.9");
  set(keys::kSingleInstance, "1");
  std::wstring exe = sc_.buildLauncher(payload_, exeName_);
  RunOptions first = options(home);
  first.env[L"WENDLE_STANDIN_JVM"] = L"main-wait";
  first.env[L"WENDLE_STANDIN_JVM_RECORD"] = sc_.path(L"first.txt");
  first.env[L"WENDLE_STANDIN_JVM_RELEASE"] = sc_.path(L"release");
  RunResult firstResult;
  // The runner thread must be joined before any ASSERT can return, or destroying a joinable
  // std::thread would terminate the process.
  std::thread runner([&] { firstResult = sc_.run(exe, L"/run", first); });
  bool waiting = false;
  // Polls for at most 3000 × 20 ms, that is 60 seconds, for the first instance to report that it
  // reached main.
  for (int i = 0; i < 3000 && !waiting; ++i) {
    waiting = readFileBytes(sc_.path(L"first.txt")).find("main waiting ") != std::string::npos;
    if (!waiting) Sleep(20);
  }
  RunResult r;
  // build is false because the running first instance holds the executable.
  if (waiting) r = diagnose(L"/diagnose", options(home), false);
  // Written whether or not the wait succeeded, so the first instance can end and join does not
  // wait forever.
  writeFileBytes(sc_.path(L"release"), "");
  runner.join();
  ASSERT_TRUE(waiting) << "the first instance never reached main";
  EXPECT_EQ(r.exitCode, 0u) << r.out << r.err;
  EXPECT_TRUE(hasLine(r.out, "single instance: yes")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "other instance running: yes")) << r.out;

  // The first instance has ended, so the launcher is rebuilt and the same setting now reports no
  // other instance.
  r = diagnose(L"/diagnose", options(home));
  EXPECT_TRUE(hasLine(r.out, "other instance running: no")) << r.out;
}

TEST_F(Diagnose, AnInstalledServiceOfAnotherExecutable) {
  // The process id keeps the service name apart from services installed by other test processes
  // running at the same time.
  std::string name = "WendleDiagnose" + std::to_string(GetCurrentProcessId());
  set(keys::kServiceName, name);
  std::wstring home = makeRuntime(L"jre", "17.0.9");
  std::wstring other = sc_.buildLauncher(payload_, L"other.exe");
  std::wstring own = sc_.buildLauncher(payload_, exeName_);
  ASSERT_EQ(sc_.run(other, L"/install").exitCode, 0u);
  RunResult r = diagnose(L"/diagnose", options(home));
  RunResult json = diagnose(L"/diagnose --json", options(home));
  // Each service is uninstalled before the expectations are checked, so a failed check leaves no
  // service installed.
  sc_.run(other, L"/uninstall");
  ASSERT_EQ(sc_.run(own, L"/install").exitCode, 0u);
  RunResult ownService = diagnose(L"/diagnose", options(home));
  sc_.run(own, L"/uninstall");

  EXPECT_TRUE(hasLine(r.out, "installed service:")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "  state: stopped")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "  start type: on demand")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "  account: LocalSystem")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "  command line: " + p(other))) << r.out;
  EXPECT_TRUE(hasLine(r.out, "  runs this executable: no")) << r.out;
  PARSED_OR_FAIL(v, json);
  // The command line is compared as the exact wide path of other.exe, not lower-cased.
  EXPECT_EQ(v["installedService"]["commandLine"].text, other);
  EXPECT_FALSE(v["installedService"]["runsThisExecutable"].boolean);
  EXPECT_TRUE(hasLine(ownService.out, "  runs this executable: yes")) << ownService.out;
}

// The JSON form holds the same facts as the text, and nothing else is on
// standard output; the failures are members as well as lines on standard error.
TEST_F(Diagnose, JsonHoldsTheFactsOfTheText) {
  set(keys::kMinJavaVersion, "11");
  std::string old = asciiLower(p(makeRuntime(L"old", "1.8.0_292")));
  std::wstring home = makeRuntime(L"jre", "17.0.9");
  set(keys::kJvmLocations, "A" + old + ";A" + p(home));
  set(keys::kClassPath, "A0lib\\missing.jar");
  // The same launcher run in text and JSON form; the JSON run also shows that --diagnose works in
  // place of /diagnose.
  RunResult text = diagnose(L"/diagnose one", options());
  RunResult json = diagnose(L"--diagnose --json one", options());
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  PARSED_OR_FAIL(v, json);
  // Every text line "name: value" at the top level has its member.
  for (const std::string& l : lines(text.out)) {
    size_t colon = l.find(": ");
    // Only top-level "name: value" lines are compared; indented and section lines such as
    // "failures:" are skipped.
    if (l.empty() || l[0] == ' ' || colon == std::string::npos) continue;
    std::string words = l.substr(0, colon), value = l.substr(colon + 2);
    std::string name;
    for (size_t i = 0; i < words.size(); ++i) {
      if (words[i] == ' ') continue;
      // Each word after a space gets its first letter raised, so "start would create the vm"
      // becomes "startWouldCreateTheVm"; this assumes lower-case words.
      name += (i > 0 && words[i - 1] == ' ') ? static_cast<char>(words[i] - 'a' + 'A') : words[i];
    }
    ASSERT_TRUE(v.has(name)) << name;
    const JsonValue& m = v[name];
    // Booleans print as yes/no, null prints as none, and every other member is compared by its
    // text.
    if (m.kind == JsonValue::Kind::Bool)
      EXPECT_EQ(m.boolean ? "yes" : "no", value) << name;
    else if (m.kind == JsonValue::Kind::Null)
      EXPECT_EQ(value, "none") << name;
    else
      EXPECT_EQ(p(m.text), value) << name;
  }
  EXPECT_EQ(p(v["executable"].text), p(sc_.path(exeName_)));
  // The service name here is the one the base payload is expected to carry, since this test sets
  // none.
  EXPECT_EQ(p(v["serviceName"].text), "WendleTest");
  EXPECT_EQ(candidates(v).size(), 2u) << json.out;
  EXPECT_TRUE(v["startWouldCreateTheVm"].boolean);
  ASSERT_EQ(v["classPath"].items.size(), 1u);
  // The only entry is the A0 missing.jar, which is listed as absent without failing the run (exit
  // code 0).
  EXPECT_FALSE(v["classPath"][0]["exists"].boolean);
  EXPECT_EQ(texts(v["mainArguments"]).back(), "one");

  set(keys::kJvmLocations, "");
  json = diagnose(L"/diagnose --json", options());
  EXPECT_EQ(json.exitCode, 1u);
  PARSED_OR_FAIL(w, json);
  EXPECT_EQ(texts(w["failures"]), Strings{"No suitable Java runtime (64)."});
  EXPECT_NE(json.err.find("No suitable Java runtime (64)."), std::string::npos);
}

}  // namespace
}  // namespace wendle::test

// Location type V: runtimes registered as current Java installers register
// them, their ranking against the bounds, and the log line of every refused
// candidate; and a runtime's release file as its version.
#include <cstring>

#include "DiscoveryFixture.h"
#include "base/ConfigKeys.h"
#include "discovery/ReleaseFixtures.h"
#include "fs/Paths.h"
#include "jvm_discovery/win/Discovery.h"
#include "payload/ConfigStore.h"
#include "windows/JvmLibrary.h"

namespace wendle::test {
namespace {

// Every vendor root the tests write; Microsoft's only below its JDK key.
const char* const kVendorRoots[] = {"SOFTWARE\\JavaSoft\\JDK",     "SOFTWARE\\JavaSoft\\JRE",
                                    "SOFTWARE\\Eclipse Adoptium",  "SOFTWARE\\Eclipse Foundation",
                                    "SOFTWARE\\AdoptOpenJDK",      "SOFTWARE\\Semeru",
                                    "SOFTWARE\\Microsoft\\JDK"};

// Fixture for the vendor location. It wipes every root in kVendorRoots under both hives before and
// after each test, so a registration written by one test is never found by the next. Its helpers
// register runtimes, run the search with given bounds and read the search's log.
class Vendors : public DiscoveryTest {
 protected:
  void SetUp() override {
    DiscoveryTest::SetUp();
    clearVendors();
  }
  // Clears the vendor keys before the base teardown, the reverse of SetUp's order.
  void TearDown() override {
    clearVendors();
    DiscoveryTest::TearDown();
  }
  // Each of the seven roots is deleted as a whole tree under HKEY_LOCAL_MACHINE and under
  // HKEY_CURRENT_USER, so version subkeys such as JDK\17.0.2 go with their root.
  static void clearVendors() {
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
      for (const char* root : kVendorRoots) deleteRegistryTree(hive, root);
  }
  // Writes key\value = directory as an installer does (key below the hive).
  void registerAt(HKEY hive, const std::string& key, const char* value, const std::wstring& dir,
                  const char* trailing = "") {
    // The trailing text is added after the directory is narrowed. For a directory C:\x\vendor0 and
    // trailing "\\", the stored value is C:\x\vendor0\, the form some installers write.
    setRegistryString(hive, key, value, narrowText(dir) + trailing);
  }
  // Empty bounds leave the search unbounded. All three settings are rewritten on every call, so
  // bounds from an earlier call in the same test do not carry over.
  SearchResult searchWith(const std::string& locations, const char* minimum = "", const char* maximum = "") {
    setting(keys::kJvmLocations, locations);
    setting(keys::kMinJavaVersion, minimum);
    setting(keys::kMaxJavaVersion, maximum);
    return searchJvm();
  }
  // Both helpers resolve through getFullPath, the form in which the search reports java.exe and
  // names the runtimes it refuses after examining them.
  std::string exeOf(const std::wstring& runtime) { return getFullPath(narrowText(runtime) + "\\bin\\java.exe", false); }
  std::string canonical(const std::wstring& dir) { return getFullPath(narrowText(dir), false); }
  // The runtimes whose jvm.dll the search tried, in order.
  std::vector<std::string> tried() {
    std::vector<std::string> out;
    for (const std::wstring& line : linesStartingWith(L"Trying to load JVM-DLL from "))
      out.push_back(narrowText(line.substr(28)));
    return out;
  }
  // Builds a layout whose java.exe prints a version line quoting the given version. With
  // withLibrary false the variant list is emptied, so no jvm.dll is laid out and the runtime is
  // refused once its version is read.
  static RuntimeLayout runtime(const char* version, bool withLibrary = true) {
    RuntimeLayout layout;
    layout.firstLine = std::string("openjdk version \"") + version + "\" 2025-04-15";
    if (!withLibrary) layout.variants = {};
    return layout;
  }
};

// Registers one runtime at a time, in each vendor's key shape and hive. It checks that the runtime
// is found through the registry and reported with the version its java.exe prints, 17.0.15,
// whatever version the key name carries.
TEST_F(Vendors, EachVendorFoundWhenItIsTheOnlyRuntime) {
  struct Case {
    HKEY hive;
    const char* key;
    const char* value;
    const char* trailing;  // installers may end the directory with a backslash
  } cases[] = {
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft\\JDK\\17.0.2", "JavaHome", ""},
      {HKEY_CURRENT_USER, "SOFTWARE\\JavaSoft\\JRE\\9.0.4", "JavaHome", ""},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.15.6\\hotspot\\MSI", "Path", "\\"},
      {HKEY_CURRENT_USER, "SOFTWARE\\Eclipse Adoptium\\JRE\\21.0.7.6\\hotspot\\MSI", "Path", "\\"},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Eclipse Foundation\\JDK\\16.0.2.7\\hotspot\\MSI", "Path", "\\"},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\AdoptOpenJDK\\JDK\\11.0.11.9\\hotspot\\MSI", "Path", "\\"},
      {HKEY_CURRENT_USER, "SOFTWARE\\AdoptOpenJDK\\JRE\\11.0.11.9\\openj9\\MSI", "Path", "\\"},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Semeru\\JDK\\17.0.8.7\\openj9\\MSI", "Path", "\\"},
      {HKEY_CURRENT_USER, "SOFTWARE\\Semeru\\JRE\\21.0.1.12\\openj9\\MSI", "Path", ""},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\JDK\\21.0.3.9\\hotspot\\MSI", "Path", "\\"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Wiping the registry and the log for each case stops earlier registrations from being found
    // and earlier log lines from satisfying the contains check. n++ gives each case its own
    // directory.
    clearVendors();
    log_.lines.clear();
    std::wstring dir = makeRuntime(path(L"vendor" + std::to_wstring(n++)), runtime("17.0.15"));
    registerAt(c.hive, c.key, c.value, dir, c.trailing);
    SearchResult r = searchWith("V");
    EXPECT_EQ(r.source, JvmSource::Registry);
    EXPECT_EQ(r.javaExe, exeOf(dir));
    EXPECT_EQ(r.version, "17.0.15");
    EXPECT_NE(r.library, nullptr);
    // The log spells the hive out in full and quotes the value as stored, trailing backslash
    // included.
    std::wstring hive = c.hive == HKEY_LOCAL_MACHINE ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER";
    EXPECT_TRUE(log_.contains(L"found registration " + hive + L"\\" + wideText(c.key) + L": " +
                              wideText(narrowText(dir) + c.trailing)));
  }
}

TEST_F(Vendors, RankedByVersionThenHiveThenListOrderWithinTheBounds) {
  auto at = [&](const wchar_t* name, const char* version, bool withLibrary) {
    return makeRuntime(path(name), runtime(version, withLibrary));
  };
  // Every runtime at 17.0.x lacks a jvm.dll, so each is tried in turn.
  std::wstring ms9 = at(L"ms9", "17.0.9", false);
  std::wstring javasoft10 = at(L"javasoft10", "17.0.10", false);
  std::wstring userAdoptium10 = at(L"useradoptium10", "17.0.10", false);
  std::wstring adoptiumJre10 = at(L"adoptiumjre10", "17.0.10", false);
  std::wstring semeru11 = at(L"semeru11", "11.0.20.1", true);
  std::wstring ms21 = at(L"ms21", "21.0.3", true);
  std::wstring old8 = at(L"old8", "1.8.0_66", true);
  registerAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\JDK\\17.0.9.8\\hotspot\\MSI", "Path", ms9);
  registerAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft\\JDK\\17.0.10", "JavaHome", javasoft10);
  registerAt(HKEY_CURRENT_USER, "SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.10\\hotspot\\MSI", "Path", userAdoptium10);
  registerAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\Eclipse Adoptium\\JRE\\17.0.10\\hotspot\\MSI", "Path", adoptiumJre10);
  registerAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\Semeru\\JDK\\11.0.20.1\\openj9\\MSI", "Path", semeru11);
  registerAt(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\JDK\\21.0.3.9\\hotspot\\MSI", "Path", ms21);
  registerAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft\\JRE\\1.8.0_66", "JavaHome", old8);

  SearchResult r = searchWith("V", "11", "17");
  EXPECT_EQ(r.javaExe, exeOf(semeru11));
  EXPECT_EQ(tried(), (std::vector<std::string>{exeOf(javasoft10), exeOf(adoptiumJre10), exeOf(userAdoptium10),
                                               exeOf(ms9), exeOf(semeru11)}));
  // Names outside the bounds are dropped without running anything.
  EXPECT_EQ(runCount(ms21), 0);
  EXPECT_EQ(runCount(old8), 0);
  EXPECT_TRUE(log_.contains(L"refused " + wideText(narrowText(ms21)) + L" (version 21.0.3.9): above the maximum 17"));
  EXPECT_TRUE(log_.contains(L"refused " + wideText(narrowText(old8)) + L" (version 1.8.0_66): below the minimum 11"));
  EXPECT_TRUE(log_.contains(L"refused " + wideText(canonical(ms9)) +
                            L" (version 17.0.9): no jvm.dll in its variant directories"));
}

// Six JavaSoft JDK keys are checked against bounds of 11.0.2 to 17.0.9. Ranked by key name they
// come as 17.0.8, 17.0.7, 17.0.6, 17, 11.0.5, 11.0.3, because 17 sorts below 17.0.6 as the shorter
// list. Every one is refused, each for a different reason, in that order.
TEST_F(Vendors, RefusedCandidatesLogTheirReasons) {
  // A library that loads but lacks JNI_CreateJavaVM in jvm.dll's place.
  std::wstring noEntry = makeRuntime(path(L"noentry"), runtime("11.0.3", false));
  CreateDirectoryW((noEntry + L"\\bin\\server").c_str(), nullptr);
  ASSERT_TRUE(writeFileBytes(noEntry + L"\\bin\\server\\jvm.dll", readFileBytes(hostPath(WENDLE_STANDIN_HELPER_DLL))));
  std::wstring above = makeRuntime(path(L"above"), runtime("17.0.15"));
  std::wstring early = makeRuntime(path(L"early"), runtime("17.0.8-ea"));
  std::wstring noLibrary = makeRuntime(path(L"nolibrary"), runtime("17.0.7", false));
  // A directory with no java.exe at all, so its refusal line carries no version.
  std::wstring empty = path(L"empty");
  CreateDirectoryW(empty.c_str(), nullptr);
  std::wstring below = makeRuntime(path(L"below"), runtime("11.0.1"));
  const std::string jdk = "SOFTWARE\\JavaSoft\\JDK\\";
  registerAt(HKEY_LOCAL_MACHINE, jdk + "17", "JavaHome", above);  // the name passes leniently, 17.0.15 does not
  registerAt(HKEY_LOCAL_MACHINE, jdk + "17.0.8", "JavaHome", early);
  registerAt(HKEY_LOCAL_MACHINE, jdk + "17.0.7", "JavaHome", noLibrary);
  registerAt(HKEY_LOCAL_MACHINE, jdk + "17.0.6", "JavaHome", empty);
  // The name 11.0.5 passes the minimum, but its java.exe prints 11.0.1, so this runtime is refused
  // only once its version is read.
  registerAt(HKEY_LOCAL_MACHINE, jdk + "11.0.5", "JavaHome", below);
  registerAt(HKEY_LOCAL_MACHINE, jdk + "11.0.3", "JavaHome", noEntry);
  setting(keys::kJvmLocations, "V");
  setting(keys::kMinJavaVersion, "11.0.2");
  setting(keys::kMaxJavaVersion, "17.0.9");

  // LoadDLL fails because no candidate survives.
  EXPECT_FALSE(LoadDLL());
  std::vector<std::wstring> expected = {
      L"refused " + wideText(canonical(early)) + L" (version 17.0.8-ea): pre-release",
      L"refused " + wideText(canonical(noLibrary)) + L" (version 17.0.7): no jvm.dll in its variant directories",
      L"refused " + wideText(canonical(empty)) + L": no java.exe",
      L"refused " + wideText(canonical(above)) + L" (version 17.0.15): above the maximum 17.0.9",
      L"refused " + wideText(canonical(below)) + L" (version 11.0.1): below the minimum 11.0.2",
      L"refused " + wideText(canonical(noEntry)) + L" (version 11.0.3): a jvm.dll without JNI_CreateJavaVM",
  };
  // Comparing the whole list also proves that no other candidate was refused and that the refusals
  // follow the ranking.
  EXPECT_EQ(linesStartingWith(L"refused "), expected);
}

TEST_F(Vendors, JdkRequiredScansOnlyDevelopmentKitsAndNeedsToolsJar) {
  std::wstring jre = makeRuntime(path(L"jre"), runtime("17.0.15"));
  std::wstring modernJdk = makeRuntime(path(L"jdk17"), runtime("17.0.15"));  // no tools.jar since Java 9
  RuntimeLayout privateRuntime = runtime("1.8.0_66");
  privateRuntime.binFolder = L"jre\\bin";
  std::wstring oldJdk = makeRuntime(path(L"jdk8"), privateRuntime);
  CreateDirectoryW((oldJdk + L"\\lib").c_str(), nullptr);
  // The content is a few bytes of text; the test relies only on the file existing.
  writeFileBytes(oldJdk + L"\\lib\\tools.jar", "jar");
  registerAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\Eclipse Adoptium\\JRE\\21.0.7.6\\hotspot\\MSI", "Path", jre);
  registerAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.15.6\\hotspot\\MSI", "Path", modernJdk);
  registerAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft\\JDK\\1.8.0_66", "JavaHome", oldJdk);
  setting(keys::kRequireJdk, "1");

  SearchResult r = searchWith("V");
  // The reported executable is the private runtime's, below the JDK root.
  EXPECT_EQ(r.javaExe, getFullPath(narrowText(oldJdk) + "\\jre\\bin\\java.exe", false));
  EXPECT_TRUE(linesStartingWith(L"found registration HKEY_LOCAL_MACHINE\\SOFTWARE\\Eclipse Adoptium\\JRE").empty());
  EXPECT_TRUE(log_.contains(L"refused " + wideText(narrowText(modernJdk)) +
                            L" (version 17.0.15.6): not a JDK (no lib\\tools.jar)"));
  // The JRE, never listed, is never run.
  EXPECT_EQ(runCount(jre), 0);
}

// With registry access restricted, the vendor location yields nothing: no registration is logged,
// the runtime is never run and the source stays None.
TEST_F(Vendors, RestrictedRegistryFindsNoVendorRuntime) {
  std::wstring dir = makeRuntime(path(L"temurin"), runtime("17.0.15"));
  registerAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.15.6\\hotspot\\MSI", "Path", dir);
  setting(keys::kRestrictRegistry, "1");
  SearchResult r = searchWith("V");
  EXPECT_EQ(r.source, JvmSource::None);
  EXPECT_TRUE(linesStartingWith(L"found registration ").empty());
  EXPECT_EQ(runCount(dir), 0);
}

TEST_F(Vendors, EntryIsLoggedLikeAnyOtherAndComesAfterTheJavaSoftEntry) {
  // A launcher that does not know V logs it with this same line and skips it,
  // as this one does with X.
  std::wstring legacy = makeRuntime(path(L"legacy"), runtime("1.8.0_66", false));
  std::wstring temurin = makeRuntime(path(L"temurin"), runtime("17.0.15"));
  setRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8.0_66", "JavaHome",
                    narrowText(legacy));
  registerAt(HKEY_LOCAL_MACHINE, "SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.15.6\\hotspot\\MSI", "Path", temurin);
  // The legacy runtime lacks a jvm.dll, so it is tried through an earlier entry and passed over
  // before the V entry supplies the runtime that loads.
  SearchResult r = searchWith("Y;X;V");
  EXPECT_EQ(r.javaExe, exeOf(temurin));
  // Each entry has empty text after its type letter, hence the two spaces before the parenthesis.
  // X is logged like the others.
  EXPECT_EQ(linesStartingWith(L"Testing location "),
            (std::vector<std::wstring>{L"Testing location  (type Y)", L"Testing location  (type X)",
                                       L"Testing location  (type V)"}));
  EXPECT_EQ(tried(), (std::vector<std::string>{exeOf(legacy), exeOf(temurin)}));
}

// --- The release file

TEST_F(Vendors, ReleaseFileGivesTheVersionWithoutRunningJava) {
  // Ten release-file cases, each in its own directory. A version taken from the file means no
  // java.exe run. 1.8.0_66 with one run means the file went unused: it held neither key, exceeded
  // 64 KiB though kDebian17Release opens it, was absent, or the setting was missing or other than
  // "1".
  struct Case {
    const char* name;
    std::optional<std::string> release;  // nothing: no file
    const char* setting;                 // key 3001; nullptr: absent
    const char* version;                 // java.exe itself reports 1.8.0_66
    int runs;
  } cases[] = {
      {"debian", std::string(kDebian17Release), "1", "17.0.15", 0},
      {"temurin", std::string(kTemurin25Release), "1", "25.0.3", 0},
      {"early access", std::string("JAVA_VERSION=\"22\"\nJAVA_RUNTIME_VERSION=\"22-ea+27-2262\"\n"), "1", "22-ea", 0},
      {"CR LF", std::string("IMPLEMENTOR=\"Oracle\"\r\nJAVA_RUNTIME_VERSION=\"21.0.2+13-LTS-58\"\r\n"), "1", "21.0.2",
       0},
      {"no runtime version", std::string("JAVA_VERSION=\"1.8.0_202\"\nOS_NAME=\"Windows\"\n"), "1", "1.8.0_202", 0},
      {"neither", std::string("IMPLEMENTOR=\"Debian\"\n"), "1", "1.8.0_66", 1},
      {"over 64 KiB", std::string(kDebian17Release) + "PAD=\"" + std::string(64 * 1024, 'x') + "\"\n", "1",
       "1.8.0_66", 1},
      {"no file", std::nullopt, "1", "1.8.0_66", 1},
      {"setting absent", std::string(kDebian17Release), nullptr, "1.8.0_66", 1},
      {"setting not 1", std::string(kDebian17Release), "yes", "1.8.0_66", 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring dir = makeRuntime(path(L"rel" + std::to_wstring(n++)));
    if (c.release) writeFileBytes(dir + L"\\release", *c.release);
    // The setting is written or erased on every case, so one case's value never leaks into the
    // next.
    if (c.setting)
      setting(keys::kReleaseFile, c.setting);
    else
      configStore().settings.erase(keys::kReleaseFile);
    std::string exe = narrowText(dir) + "\\bin\\java.exe", version;
    EXPECT_TRUE(checkJavaExe(exe, version, {}, {}, true));
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(runCount(dir), c.runs);
    // Cached like a version found by running: the next check runs nothing either.
    std::string again;
    // The second check on the same path must come from the cache, so the run count stays where the
    // first check left it.
    checkJavaExe(exe, again, {}, {}, true);
    EXPECT_EQ(again, c.version);
    EXPECT_EQ(runCount(dir), c.runs);
  }
  // The kDebian17Release case logs that its version came from the release file.
  EXPECT_TRUE(log_.contains(L"got version from release file 17.0.15"));
}

// Only the JDK root holds a release file. The private runtime's java.exe under jre\bin still takes
// its version from it, and that java.exe is never run.
TEST_F(Vendors, ReleaseFileOfAJdkServesItsPrivateRuntime) {
  setting(keys::kReleaseFile, "1");
  RuntimeLayout privateRuntime;
  privateRuntime.binFolder = L"jre\\bin";
  std::wstring jdk = makeRuntime(path(L"jdk8"), privateRuntime);
  writeFileBytes(jdk + L"\\release", "JAVA_VERSION=\"1.8.0_202\"\nOS_NAME=\"Windows\"\n");
  std::string exe = narrowText(jdk) + "\\jre\\bin\\java.exe", version;
  EXPECT_TRUE(checkJavaExe(exe, version, {}, {}, false));
  EXPECT_EQ(version, "1.8.0_202");
  EXPECT_EQ(runCount(jdk, L"jre\\bin"), 0);
}

// The release file yields 22-ea, with the build after '+' dropped, and the pre-release rule still
// refuses it without running java.
TEST_F(Vendors, PrereleaseFromTheReleaseFileIsStillRefused) {
  setting(keys::kReleaseFile, "1");
  std::wstring dir = makeRuntime(path(L"ea"));
  writeFileBytes(dir + L"\\release", "JAVA_RUNTIME_VERSION=\"22-ea+27-2262\"\n");
  std::string exe = narrowText(dir) + "\\bin\\java.exe", version;
  EXPECT_FALSE(checkJavaExe(exe, version, {}, {}, false));
  EXPECT_TRUE(log_.contains(L"refused " + wideText(canonical(dir)) + L" (version 22-ea): pre-release"));
  EXPECT_EQ(runCount(dir), 0);
}

}  // namespace
}  // namespace wendle::test

// Validation of one runtime: locating java.exe, the version by cache or by a
// -version run, the bounds and the kind of launcher.
#include <cstring>

#include "DiscoveryFixture.h"
#include "base/ConfigKeys.h"
#include "fs/Paths.h"
#include "jvm_discovery/win/Discovery.h"

namespace wendle::test {
namespace {

// Fixture for validating one runtime: checkJavaExe with parsed bounds, plus access to the registry
// version cache that checkJavaExe reads and writes.
class Validation : public DiscoveryTest {
 protected:
  // checkJavaExe on dir\bin\java.exe with the bounds given as text.
  bool check(const std::wstring& dir, const char* minimum, const char* maximum, bool allowBeta,
             std::string* version = nullptr, std::string* javaExe = nullptr) {
    // checkJavaExe may rewrite exe, as the lower-cased path in one test shows. That rewritten
    // value is what comes back through javaExe.
    std::string exe = narrowText(dir) + "\\bin\\java.exe", found;
    bool ok = checkJavaExe(exe, found, parseVersion(minimum), parseVersion(maximum), allowBeta);
    if (version) *version = found;
    if (javaExe) *javaExe = exe;
    return ok;
  }
  uint64_t lastWriteOf(const std::wstring& dir) {
    uint64_t stamp = 0;
    // The stamp is the java.exe time findFile reports, the same value the cache entry must hold to
    // be a hit.
    findFile(getFullPath(narrowText(dir) + "\\bin\\java.exe", false), &stamp);
    return stamp;
  }
  std::string cacheKey(const std::wstring& dir) {
    return versionCacheKey(getFullPath(narrowText(dir) + "\\bin\\java.exe", false));
  }
  // Writes a cache entry by hand. stampSize lets a test store a stamp shorter than 8 bytes.
  void writeCache(const std::wstring& dir, const void* stamp, DWORD stampSize, const std::string& version) {
    HKEY h = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, cacheKey(dir).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
        ERROR_SUCCESS);
    RegSetValueExA(h, "LastWriteTime", 0, REG_BINARY, static_cast<const BYTE*>(stamp), stampSize);
    // The stored length is version.size(), so the text is written without its terminating null.
    RegSetValueExA(h, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.data()),
                   static_cast<DWORD>(version.size()));
    RegCloseKey(h);
  }
  std::string cachedVersion(const std::wstring& dir) {
    std::string value;
    // An absent value leaves the result empty.
    readRegistryString(HKEY_CURRENT_USER, cacheKey(dir), "Version", value, 2000);
    return value;
  }
};

TEST_F(Validation, BoundsAndPrereleasesOnReportedVersions) {
  struct Case {
    const char* line;
    const char* minimum;
    const char* maximum;
    bool allowBeta;
    // The value given to the kAllowPrerelease setting for this case.
    const char* key130;
    bool accepted;
  } cases[] = {
      {"java version \"1.6.0_20\"", "1.6", "", false, "0", true},
      {"java version \"1.6.0_7\"", "1.6.0_20", "", false, "0", false},
      {"java version \"1.7.0_80\"", "", "1.7", false, "0", true},
      {"java version \"1.8.0\"", "", "1.7", false, "0", false},
      {"java version \"1.8\"", "1.8.0", "", false, "0", false},  // strict: shorter fails
      {"java version \"9-ea\"", "", "", false, "0", false},
      {"java version \"9-ea\"", "", "9", true, "0", true},  // compared as 9,0
      {"java version \"9-ea\"", "", "", false, "1", true},
  };
  // Each case gets a new folder so no earlier case's cache entry applies.
  int i = 0;
  for (const Case& c : cases) {
    setting(keys::kAllowPrerelease, c.key130);
    std::wstring dir = makeRuntime(path(L"rt" + std::to_wstring(i++)), {c.line});
    log_.lines.clear();
    EXPECT_EQ(check(dir, c.minimum, c.maximum, c.allowBeta), c.accepted)
        << c.line << " " << c.minimum << "-" << c.maximum;
    bool refusedAsBeta = log_.contains(L"beta vm not allowed");
    // The beta message appears exactly when an "ea" version was refused.
    EXPECT_EQ(refusedAsBeta, std::strstr(c.line, "ea") != nullptr && !c.accepted) << c.line;
  }
}

TEST_F(Validation, VersionLinesOfEveryGeneration) {
  struct Case {
    const char* line;
    const char* version;  // nullptr: no version
  } cases[] = {
      {"java version \"1.8.0_66\"", "1.8.0_66"},
      {"openjdk version \"17.0.15\" 2025-04-15", "17.0.15"},
      {"java version \"21.0.2\" 2024-01-16 LTS", "21.0.2"},
      {"Picked up JAVA_TOOL_OPTIONS: -Xmx1g\\njava version \"1.8.0_66\"", nullptr},
      {"java version \"1.8.0_66", nullptr},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::wstring dir = makeRuntime(path(L"rt" + std::to_wstring(i++)), {c.line});
    log_.lines.clear();
    std::string version;
    EXPECT_EQ(check(dir, "", "", false, &version), c.version != nullptr) << c.line;
    if (c.version) {
      EXPECT_EQ(version, c.version);
      EXPECT_TRUE(log_.contains(L"Java version: " + wideText(c.version)));
      EXPECT_EQ(cachedVersion(dir), c.version);
    } else {
      EXPECT_TRUE(log_.contains(L"couldn't get version")) << c.line;
    }
    // Each case runs java.exe exactly once, whether or not a version came back.
    EXPECT_EQ(runCount(dir), 1);
  }
}

TEST_F(Validation, RunsJavaWithVersionOptionAndLowerCasesThePath) {
  std::wstring dir = makeRuntime(path(L"Upper\\JRE"));
  std::string exe;
  ASSERT_TRUE(check(dir, "", "", false, nullptr, &exe));
  std::string expected = narrowText(path(L"Upper\\JRE\\bin\\java.exe"));
  // The expected path is lower-cased in place, matching the exe that checkJavaExe writes back.
  CharLowerA(expected.data());
  EXPECT_EQ(exe, expected);
  EXPECT_EQ(cacheKey(dir).find("SOFTWARE\\brackwater\\wendle\\jvms\\"), 0u);
  EXPECT_EQ(cachedVersion(dir), "1.8.0_66");
  std::string runs = readFileBytes(dir + L"\\bin\\runs.txt");
  // The fake runtime records its command lines in runs.txt.
  EXPECT_NE(runs.find(" -version"), std::string::npos) << runs;
}

TEST_F(Validation, CacheHitRunsNothing) {
  std::wstring dir = makeRuntime(path(L"jre"));
  ASSERT_TRUE(check(dir, "", "", false));
  EXPECT_EQ(runCount(dir), 1);
  log_.lines.clear();
  std::string version;
  // The second check is answered from the cache even though it carries a minimum, and nothing
  // runs.
  ASSERT_TRUE(check(dir, "1.8", "", false, &version));
  EXPECT_EQ(version, "1.8.0_66");
  EXPECT_TRUE(log_.contains(L"got version from registry 1.8.0_66"));
  EXPECT_EQ(runCount(dir), 1);
}

TEST_F(Validation, CacheMissesRunAgainAndOverwrite) {
  struct Case {
    const char* name;
    // Size in bytes of the stored LastWriteTime value.
    int stampBytes;  // 8 or 4
    bool staleStamp;
    const char* cached;
  } cases[] = {
      {"stale stamp", 8, true, "1.8.0_66"},
      {"4-byte stamp", 4, false, "1.8.0_66"},
      {"failure mark", 8, false, "1.0.0"},
      {"truncated text", 8, false, "1.6."},
      {"cut-off version line", 8, false, "17.0.15\" 2025-04-1"},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::wstring dir = makeRuntime(path(L"rt" + std::to_wstring(i++)), {"openjdk version \"17.0.15\" 2025-04-15"});
    // The added amount only makes the stored stamp differ from the file's.
    uint64_t stamp = lastWriteOf(dir) + (c.staleStamp ? 10000000 : 0);
    writeCache(dir, &stamp, c.stampBytes, c.cached);
    log_.lines.clear();
    std::string version;
    EXPECT_TRUE(check(dir, "", "", false, &version)) << c.name;
    EXPECT_EQ(version, "17.0.15") << c.name;
    EXPECT_EQ(runCount(dir), 1) << c.name;
    EXPECT_EQ(cachedVersion(dir), "17.0.15") << c.name;
    // The stamp was rewritten: the next check is a hit.
    EXPECT_TRUE(check(dir, "", "", false)) << c.name;
    EXPECT_EQ(runCount(dir), 1) << c.name;
  }
  // A cached 1.6.0_45 is a hit.
  std::wstring dir = makeRuntime(path(L"hit"));
  uint64_t stamp = lastWriteOf(dir);
  writeCache(dir, &stamp, 8, "1.6.0_45");
  std::string version;
  EXPECT_TRUE(check(dir, "", "", false, &version));
  EXPECT_EQ(version, "1.6.0_45");
  // A matching entry is believed without a run, even though the runtime itself would report
  // 1.8.0_66.
  EXPECT_EQ(runCount(dir), 0);
}

// The cache reader decides alone what a cached text is worth: the relative
// pass's lookup (knownVersionOf) takes exactly what validation would.
TEST_F(Validation, EveryUseOfTheCacheTakesTheSameEntries) {
  struct Case {
    const char* cached;
    bool hit;
  } cases[] = {
      {"1.8.0_66", true}, {"1.0.0", false}, {"1.6.", false}, {"17.0.15\" 2025-04-1", false},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::wstring dir = makeRuntime(path(L"entry" + std::to_wstring(i++)));
    uint64_t stamp = lastWriteOf(dir);
    writeCache(dir, &stamp, 8, c.cached);
    std::string exe = getFullPath(narrowText(dir) + "\\bin\\java.exe", false), version;
    // readVersionCache and knownVersionOf must agree on every entry: a hit gives back the cached
    // text, and a miss gives an empty one.
    EXPECT_EQ(readVersionCache(exe, stamp, version), c.hit) << c.cached;
    EXPECT_EQ(version, c.hit ? c.cached : "") << c.cached;
    EXPECT_EQ(knownVersionOf(exe), c.hit ? c.cached : "") << c.cached;
  }
}

TEST_F(Validation, FailedRunIsMarkedAndRunAgain) {
  RuntimeLayout layout;
  layout.exitCode = 3;
  std::wstring dir = makeRuntime(path(L"jre"), layout);
  EXPECT_FALSE(check(dir, "", "", false));
  EXPECT_TRUE(log_.contains(L"Exit Code 3"));
  // A failed run stores "1.0.0" as its mark.
  EXPECT_EQ(cachedVersion(dir), "1.0.0");
  EXPECT_FALSE(check(dir, "", "", false));  // the mark is never a hit
  // The mark is never a hit, so the second check runs java.exe again.
  EXPECT_EQ(runCount(dir), 2);
}

TEST_F(Validation, RuntimeThatNeverFinishesIsEndedAfterTheLimit) {
  RuntimeLayout layout;
  // Set far past the 300 ms limit passed below, so the run is ended.
  layout.delayMs = 60000;
  std::wstring dir = makeRuntime(path(L"jre"), layout);
  std::string exe = getFullPath(narrowText(dir) + "\\bin\\java.exe", false);
  std::string version;
  EXPECT_FALSE(getVersionByExecution(exe, lastWriteOf(dir), version, 300));
  EXPECT_TRUE(log_.contains(L"Exit Code 259"));
  EXPECT_TRUE(log_.contains(L"Terminating process"));
  // An ended run stores nothing, not even the failure mark.
  EXPECT_EQ(cachedVersion(dir), "");  // nothing stored
  EXPECT_EQ(version, "");
  // The output file of the ended run is gone too.
  bool named = false;
  for (const std::wstring& l : log_.lines) {
    // rfind at position 0 is a prefix test. 12 is the length of "tempFile is ", so substr(12) is
    // the file's path.
    if (l.rfind(L"tempFile is ", 0) != 0) continue;
    named = true;
    EXPECT_EQ(GetFileAttributesW(l.substr(12).c_str()), INVALID_FILE_ATTRIBUTES) << narrowText(l);
  }
  EXPECT_TRUE(named);
}

// Has CreateFileA's signature and fails every open with ERROR_ACCESS_DENIED. It is passed to
// getVersionByExecution to open the output file.
HANDLE WINAPI refusingCreateFile(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  SetLastError(ERROR_ACCESS_DENIED);
  return INVALID_HANDLE_VALUE;
}

TEST_F(Validation, OutputFileThatCannotBeOpenedLeavesNoTemporaryFile) {
  std::wstring dir = makeRuntime(path(L"jre"));
  std::string exe = getFullPath(narrowText(dir) + "\\bin\\java.exe", false);
  std::string version;
  EXPECT_FALSE(getVersionByExecution(exe, lastWriteOf(dir), version, kVersionRunLimitMs, &refusingCreateFile));
  // java.exe is never started once the output file cannot be opened.
  EXPECT_EQ(runCount(dir), 0);
  std::vector<std::wstring> reserved = linesStartingWith(L"tempFile is ");
  ASSERT_EQ(reserved.size(), 1u);
  // The one reserved temporary name must not be left on disk.
  EXPECT_FALSE(pathExists(reserved[0].substr(12)));
  EXPECT_TRUE(log_.contains(L"could not create " + reserved[0].substr(12) + L" (error 5)"));
}

TEST_F(Validation, JdkRequiredNeedsToolsJar) {
  setting(keys::kRequireJdk, "1");
  // The runtime is made without lib\tools.jar.
  std::wstring dir = makeRuntime(path(L"jdk"), {});
  std::string exe;
  EXPECT_FALSE(locateJavaExe(exe, narrowText(dir)));
  // After the failure, exe holds the jre\bin path it tried. No run happens.
  EXPECT_EQ(exe, narrowText(dir) + "\\jre\\bin\\java.exe");
  EXPECT_EQ(runCount(dir), 0);
  CreateDirectoryW((dir + L"\\lib").c_str(), nullptr);
  writeFileBytes(dir + L"\\lib\\tools.jar", "jar");
  EXPECT_TRUE(locateJavaExe(exe, narrowText(dir)));
}

TEST_F(Validation, LocatePrefersThePrivateRuntime) {
  RuntimeLayout inner;
  inner.binFolder = L"jre\\bin";
  // makeRuntime returns the folder, so the inner call lays out a JDK and the outer one adds a
  // runtime in its jre\bin folder.
  std::wstring dir = makeRuntime(makeRuntime(path(L"jdk")), inner);
  std::string exe;
  EXPECT_TRUE(locateJavaExe(exe, narrowText(dir)));
  EXPECT_EQ(exe, narrowText(dir) + "\\jre\\bin\\java.exe");
  std::string bare;
  // Succeeds for a folder that does not exist and gives the plain bin\java.exe path.
  EXPECT_TRUE(locateJavaExe(bare, narrowText(path(L"none"))));  // existence is checked later
  EXPECT_EQ(bare, narrowText(path(L"none")) + "\\bin\\java.exe");
}

TEST_F(Validation, WindowedLauncherNeedsJavaw) {
  // The launcher kind "1" makes validation look for javaw.exe.
  setting(keys::kLauncherKind, "1");
  std::wstring without = makeRuntime(path(L"a"));
  std::string exe;
  EXPECT_FALSE(check(without, "", "", false, nullptr, &exe));
  // 9 is the length of "javaw.exe". Even on failure the written-back path names javaw.exe.
  EXPECT_EQ(exe.substr(exe.size() - 9), "javaw.exe");
  RuntimeLayout layout;
  layout.javaw = true;
  std::wstring with = makeRuntime(path(L"b"), layout);
  EXPECT_TRUE(check(with, "", "", false, nullptr, &exe));
  EXPECT_EQ(exe.substr(exe.size() - 9), "javaw.exe");
}

}  // namespace
}  // namespace wendle::test

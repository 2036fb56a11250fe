// Runtimes named by the registry: JavaSoft keys, located runtimes of both
// hives, earlier installations; their order and ranking.
#include <algorithm>
#include <cstring>

#include "DiscoveryFixture.h"
#include "base/ConfigKeys.h"
#include "jvm_discovery/win/Discovery.h"

namespace wendle::test {
namespace {

const std::string kJre = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
const std::string kJdk = "SOFTWARE\\JavaSoft\\Java Development Kit";
// The key ends with a backslash because the java.exe path is appended directly as the subkey name.
const std::string kLocated = "SOFTWARE\\brackwater\\wendle\\locatedjvms\\";
const std::string kInstallations = "SOFTWARE\\brackwater\\strandix\\installations";

class Registry : public DiscoveryTest {
 protected:
  // Writes JavaHome under key\name in HKEY_LOCAL_MACHINE, the layout the JavaSoft scan reads.
  void registerJavaSoft(const std::string& key, const std::string& name, const std::wstring& home) {
    setRegistryString(HKEY_LOCAL_MACHINE, key + "\\" + name, "JavaHome", narrowText(home));
  }
  // A located runtime is a subkey named by its java.exe path with "/" in place of "\", which would
  // otherwise split the name into nested keys; its default value is empty.
  void registerLocated(HKEY hive, const std::wstring& home) {
    std::string exe = narrowText(home) + "\\bin\\java.exe";
    for (char& c : exe)
      if (c == '\\') c = '/';
    setRegistryString(hive, kLocated + exe, "", "");
  }
  // Wraps findRegisteredJvm with text bounds turned into versions by parseVersion; tests that want
  // no bound pass empty text.
  bool findRegistered(std::string& exe, std::string& version, const char* minimum = "", const char* maximum = "") {
    return findRegisteredJvm(exe, version, parseVersion(minimum), parseVersion(maximum));
  }
  // The runtime folders (last path component before \bin) in the order checkJavaExe saw them.
  std::vector<std::string> checkedFolders() {
    std::vector<std::string> out;
    for (const std::wstring& line : linesStartingWith(L"checkJavaExe (")) {
      std::string text = narrowText(line);
      size_t bin = text.find("\\bin\\java");
      // Takes the text between the backslash before "\bin\java" and "\bin\java" itself;
      // "checkJavaExe (C:\t\v18\bin\java.exe)" gives v18.
      size_t start = text.rfind('\\', bin - 1) + 1;
      out.push_back(text.substr(start, bin - start));
    }
    return out;
  }
  // Matches "\folder\bin\java.exe" anywhere in exe, so a folder name given with a backslash, such
  // as app2\jre, works as well.
  static bool endsWithFolder(const std::string& exe, const std::string& folder) {
    return exe.find("\\" + folder + "\\bin\\java.exe") != std::string::npos;
  }
};

// A scripted enumeration: the answer for each index, the same one at every
// retry unless "more data" is asked for by a buffer below needSize.
struct ScriptedEnumeration {
  std::vector<LSTATUS> answers;  // by index; past the end: the last answer again
  // Buffer size, in characters, below which an index that would succeed answers ERROR_MORE_DATA
  // instead.
  DWORD needSize = 0;
  // Counts every call, retries included, so a scan that never stops shows up.
  int calls = 0;
};
// This is a global because scriptedEnumKey has to match RegEnumKeyExA's signature, which offers no
// context argument.
ScriptedEnumeration script;

// Stands in for RegEnumKeyExA. Errors come from the script by index. On success the name is "k"
// plus the index, with its length written back without the NUL; index 1 gives "k1" and a size of
// 2.
LSTATUS WINAPI scriptedEnumKey(HKEY, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR, LPDWORD, PFILETIME) {
  if (++script.calls > 1000) return ERROR_NO_MORE_ITEMS;  // a loop that would never end
  LSTATUS answer = script.answers[std::min<size_t>(index, script.answers.size() - 1)];
  if (answer != ERROR_SUCCESS) return answer;
  if (*nameSize < script.needSize) return ERROR_MORE_DATA;
  std::string text = "k" + std::to_string(index);
  std::memcpy(name, text.c_str(), text.size() + 1);
  *nameSize = static_cast<DWORD>(text.size());
  return ERROR_SUCCESS;
}

struct EnumerationCase {
  const char* name;
  std::vector<LSTATUS> answers;
  DWORD needSize;
  std::vector<std::string> names;
};

TEST(SubkeyEnumeration, StopsAtTheEndAndAtAnyErrorButMoreData) {
  // In the last case every index first answers ERROR_MORE_DATA until the buffer reaches 20000. The
  // expected "k0" shows that subkeyNames retried the same index with a larger buffer and then
  // stopped at ERROR_NO_MORE_ITEMS.
  const EnumerationCase cases[] = {
      {"end", {ERROR_SUCCESS, ERROR_SUCCESS, ERROR_NO_MORE_ITEMS}, 0, {"k0", "k1"}},
      {"key deleted during the scan", {ERROR_SUCCESS, ERROR_KEY_DELETED}, 0, {"k0"}},
      {"access denied", {ERROR_ACCESS_DENIED}, 0, {}},
      {"more data grows the buffer", {ERROR_SUCCESS, ERROR_NO_MORE_ITEMS}, 20000, {"k0"}},
  };
  for (const EnumerationCase& c : cases) {
    SCOPED_TRACE(c.name);
    script = ScriptedEnumeration{c.answers, c.needSize, 0};
    // subkeyNames takes the enumeration function as a parameter, which lets the script replace the
    // registry call.
    EXPECT_EQ(subkeyNames(HKEY_CURRENT_USER, &scriptedEnumKey), c.names);
    // Fewer than 1000 calls shows the scan ended on its own answer rather than on the guard.
    EXPECT_LT(script.calls, 1000);
  }
}

TEST_F(Registry, JavaSoftVersionsAreTriedInDescendingTextOrder) {
  RuntimeLayout failing;
  // Every runtime exits with 1, so each is rejected and the scan goes on to the next.
  failing.exitCode = 1;
  registerJavaSoft(kJre, "1.8", makeRuntime(path(L"v18"), failing));
  registerJavaSoft(kJre, "1.8.0_101", makeRuntime(path(L"v18_101"), failing));
  registerJavaSoft(kJre, "1.8.0_66", makeRuntime(path(L"v18_66"), failing));
  registerJavaSoft(kJre, "1.7.0_80", makeRuntime(path(L"v17"), failing));  // below the minimum: never run
  std::string exe, version;
  EXPECT_FALSE(findRegistered(exe, version, "1.8"));
  // Descending text order of the names: "1.8.0_66" is above "1.8.0_101" because "6" sorts after
  // "1" at the sixth character, and both are above the shorter "1.8".
  EXPECT_EQ(checkedFolders(), (std::vector<std::string>{"v18_66", "v18_101", "v18"}));
  EXPECT_EQ(runCount(path(L"v17")), 0);
}

TEST_F(Registry, JavaSoftScanStopsAtTheFirstAcceptedRuntime) {
  // In text order b (1.8.0_66) is tried first and refused for its real 1.7.0, a is accepted next,
  // and c is never reached.
  registerJavaSoft(kJre, "1.8.0_101", makeRuntime(path(L"a"), {"java version \"1.8.0_101\""}));
  registerJavaSoft(kJre, "1.8.0_66",
                   makeRuntime(path(L"b"), {"java version \"1.7.0\""}));  // refused by its real version
  registerJavaSoft(kJre, "1.8", makeRuntime(path(L"c"), {"java version \"1.8.0_20\""}));
  std::string exe, version;
  ASSERT_TRUE(findRegistered(exe, version, "1.8.0"));  // 1.8 passes the lenient registry test
  EXPECT_TRUE(endsWithFolder(exe, "a")) << exe;
  EXPECT_EQ(version, "1.8.0_101");
  EXPECT_TRUE(log_.contains(L"found sun " + wideText(exe) + L" 1.8.0_101"));
  EXPECT_EQ(runCount(path(L"c")), 0);
}

TEST_F(Registry, CurrentVersionChoices) {
  struct Case {
    const char* jreCurrent;
    const char* jdkCurrent;
    bool jdkRequired;
    const wchar_t* chosen;
  } cases[] = {
      {"1.8", "1.8", false, L"jre"},  // equal: the runtime environment
      {"1.7", "1.8", false, L"jdk"},
      {"1.8", "1.7", false, L"jre"},
      {"1.9", "1.8", true, L"jdk"},  // the runtime environment key is not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.jreCurrent) + " " + c.jdkCurrent);
    // Each case starts from an empty JavaSoft tree and fresh Scenario folders, so an earlier
    // case's registrations cannot be chosen.
    deleteRegistryTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft");
    setting(keys::kRequireJdk, c.jdkRequired ? "1" : "0");
    Scenario folders;
    RuntimeLayout jdkLayout;
    jdkLayout.binFolder = L"jre\\bin";
    // The JDK's java.exe sits under jre\bin, and the JDK folder also gets a lib\tools.jar file.
    std::wstring jre = makeRuntime(folders.path(L"jre")), jdk = makeRuntime(folders.path(L"jdk"), jdkLayout);
    CreateDirectoryW((jdk + L"\\lib").c_str(), nullptr);
    writeFileBytes(jdk + L"\\lib\\tools.jar", "jar");
    setRegistryString(HKEY_LOCAL_MACHINE, kJre, "CurrentVersion", c.jreCurrent);
    setRegistryString(HKEY_LOCAL_MACHINE, kJdk, "CurrentVersion", c.jdkCurrent);
    registerJavaSoft(kJre, c.jreCurrent, jre);
    registerJavaSoft(kJdk, c.jdkCurrent, jdk);
    std::string exe, version;
    ASSERT_TRUE(findRegistered(exe, version));
    // Lowercased because the exe path found comes back lowercased.
    std::string chosen = narrowText(folders.path(c.chosen));
    CharLowerA(chosen.data());
    EXPECT_NE(exe.find(chosen + "\\"), std::string::npos) << exe;
    // With a JDK required, the runtime environment's java.exe is never run.
    if (c.jdkRequired) {
      EXPECT_EQ(runCount(jre), 0);
    }
  }
}

TEST_F(Registry, LocatedRuntimesAndTheirTieBreaks) {
  std::wstring user = makeRuntime(path(L"user")), machine = makeRuntime(path(L"machine"));
  registerLocated(HKEY_CURRENT_USER, user);
  registerLocated(HKEY_LOCAL_MACHINE, machine);
  std::string exe, version;
  ASSERT_TRUE(findRegistered(exe, version));
  EXPECT_TRUE(endsWithFolder(exe, "machine")) << exe;  // equal versions: the machine's entry
  // The per-user hive is read before the machine hive.
  EXPECT_EQ(checkedFolders(), (std::vector<std::string>{"user", "machine"}));

  // A newer per-user runtime wins.
  std::wstring newer = makeRuntime(path(L"newer"), {"java version \"1.8.0_101\""});
  // newer reports 1.8.0_101, above the default 1.8.0_66 of the two earlier runtimes.
  registerLocated(HKEY_CURRENT_USER, newer);
  ASSERT_TRUE(findRegistered(exe, version));
  EXPECT_TRUE(endsWithFolder(exe, "newer")) << exe;

  // A JavaSoft runtime of the same version loses to the located one.
  registerJavaSoft(kJre, "1.8.0_101", makeRuntime(path(L"sun"), {"java version \"1.8.0_101\""}));
  ASSERT_TRUE(findRegistered(exe, version));
  EXPECT_TRUE(endsWithFolder(exe, "newer")) << exe;
  // The log names the located source, which shows the JavaSoft entry did not displace it.
  EXPECT_TRUE(log_.contains(L"found located " + wideText(exe) + L" 1.8.0_101"));
}

TEST_F(Registry, RestrictedToSharedRuntimes) {
  // With the restriction set, the machine-located runtime under sdx_jres is chosen, while the
  // JavaSoft one reporting 9 and the per-user located one reporting 11 are never run.
  setting(keys::kRestrictRegistry, "1");
  std::wstring sun = makeRuntime(path(L"sun"), {"java version \"9\""});
  registerJavaSoft(kJre, "9", sun);
  setRegistryString(HKEY_LOCAL_MACHINE, kJre, "CurrentVersion", "9");
  std::wstring other = makeRuntime(path(L"other"), {"java version \"11\""});
  std::wstring shared = makeRuntime(path(L"sdx_jres\\jre8"));
  registerLocated(HKEY_CURRENT_USER, other);
  registerLocated(HKEY_LOCAL_MACHINE, shared);
  std::string exe, version;
  ASSERT_TRUE(findRegistered(exe, version));
  EXPECT_TRUE(endsWithFolder(exe, "jre8")) << exe;
  EXPECT_EQ(runCount(sun), 0);
  EXPECT_EQ(runCount(other), 0);
}

TEST_F(Registry, PreviousInstallationsInListOrder) {
  setting(keys::kApplicationId, "app-17");
  std::wstring app1 = path(L"app1"), app2 = path(L"app2");
  makeRuntime(app1 + L"\\jre", {"java version \"1.5.0\""});
  makeRuntime(app2 + L"\\jre");
  // The list is ";"-separated, and the empty entry between ";;" produces no check, as the two
  // checked folders show.
  setRegistryString(HKEY_CURRENT_USER, kInstallations, "app-17", narrowText(app1) + ";;" + narrowText(app2));
  std::string exe, version;
  // The minimum of 1.6 rejects app1's 1.5.0 after running it once, so app2's runtime is returned.
  ASSERT_TRUE(findPreviousInstallationJre(HKEY_CURRENT_USER, exe, version, parseVersion("1.6"), {}));
  EXPECT_TRUE(endsWithFolder(exe, "app2\\jre")) << exe;
  EXPECT_TRUE(log_.contains(L"found installations: " + wideText(narrowText(app1) + ";;" + narrowText(app2))));
  EXPECT_TRUE(log_.contains(L"java version did not match in " + app1 + L"\\jre"));
  EXPECT_EQ(checkedFolders(), (std::vector<std::string>{"jre", "jre"}));
  EXPECT_EQ(runCount(app1 + L"\\jre"), 1);

  // Not under the machine's key.
  log_.lines.clear();
  EXPECT_FALSE(findPreviousInstallationJre(HKEY_LOCAL_MACHINE, exe, version, {}, {}));
  // The machine hive has no installations key, and a failure line is logged for each registry
  // view.
  EXPECT_EQ(linesStartingWith(L"could not open installation node ").size(), 2u);  // both views
}

TEST_F(Registry, EmptyApplicationIdSkipsPreviousInstallations) {
  std::string exe, version;
  // Without an application id there is one "checking app id" line per view, with an empty id and
  // the flags 0 and 256, and no other line.
  EXPECT_FALSE(findPreviousInstallationJre(HKEY_CURRENT_USER, exe, version, {}, {}));
  std::vector<std::wstring> lines = linesStartingWith(L"checking app id ");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind(L"checking app id  (0, ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(L"checking app id  (256, ", 0), 0u) << lines[1];
  EXPECT_EQ(log_.lines.size(), 2u);
}

}  // namespace
}  // namespace wendle::test

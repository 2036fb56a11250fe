// Loading jvm.dll (variants, the private runtime fallback, PATH), the native
// library path, and unpacking packed runtimes.
#include <algorithm>
#include <cstdlib>

#include "DiscoveryFixture.h"
#include "base/ConfigKeys.h"
#include "base/win/PathVariable.h"
#include "fs/Paths.h"
#include "jvm_discovery/win/Discovery.h"
#include "windows/JvmLibrary.h"

namespace wendle::test {
namespace {

std::string pathVariable() {
  std::string value(40000, '\0');
  DWORD n = GetEnvironmentVariableA("PATH", value.data(), static_cast<DWORD>(value.size()));
  value.resize(n < value.size() ? n : 0);
  return value;
}

class Loading : public DiscoveryTest {
 protected:
  // The variant folders tried, in order, from the "Trying ... (exists n)" lines.
  std::vector<std::wstring> tried() {
    std::vector<std::wstring> out;
    for (const std::wstring& line : linesStartingWith(L"Trying "))
      if (line.rfind(L"Trying to load JVM-DLL from ", 0) != 0) out.push_back(line);
    return out;
  }
};

// jvm.dll takes the C runtime of its own runtime's bin, although copies of the
// same name lie in the working directory and in a folder at the front of PATH,
// both searched before bin. The stand-ins use a name no real runtime and no
// Wine built-in has (msvcr990.dll), so no loader override is needed.
TEST_F(Loading, TheCRuntimeComesFromBinAheadOfDecoys) {
  RuntimeLayout layout;
  layout.variants = {};
  std::wstring home = makeRuntime(path(L"jre"), layout);
  std::wstring bin = home + L"\\bin";
  ASSERT_TRUE(CreateDirectoryW((bin + L"\\server").c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_CRT_JVM_DLL).c_str(), (bin + L"\\server\\jvm.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_CRT_DLL).c_str(), (bin + L"\\msvcr990.dll").c_str(), FALSE));
  for (const wchar_t* decoy : {L"work", L"native"}) {
    ASSERT_TRUE(CreateDirectoryW(path(decoy).c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_CRT_DLL).c_str(), (path(decoy) + L"\\msvcr990.dll").c_str(), FALSE));
  }
  wchar_t previous[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH + 1, previous);
  SetCurrentDirectoryW(path(L"work").c_str());
  std::string before = pathVariable();
  SetEnvironmentVariableA("PATH", (pathA(L"native") + ";" + before).c_str());

  HMODULE library = loadJvmDll(narrowText(bin) + "\\java.exe");
  ASSERT_NE(library, nullptr);
  HMODULE crt = GetModuleHandleW(L"msvcr990.dll");
  ASSERT_NE(crt, nullptr);
  wchar_t loaded[MAX_PATH + 1];
  DWORD n = GetModuleFileNameW(crt, loaded, MAX_PATH + 1);
  EXPECT_EQ(CompareStringOrdinal(loaded, static_cast<int>(n), (bin + L"\\msvcr990.dll").c_str(), -1, TRUE), CSTR_EQUAL)
      << toUtf8(std::wstring(loaded, n));
  SetCurrentDirectoryW(previous);
  SetEnvironmentVariableA("PATH", before.c_str());
}

// A runtime whose jvm.dll does not load leaves none of its libraries behind.
TEST_F(Loading, TheCRuntimeIsFreedWhenJvmDllDoesNotLoad) {
  RuntimeLayout layout;
  layout.variants = {};
  std::wstring bin = makeRuntime(path(L"jre"), layout) + L"\\bin";
  ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_CRT_DLL).c_str(), (bin + L"\\msvcr990.dll").c_str(), FALSE));
  EXPECT_EQ(loadJvmDll(narrowText(bin) + "\\java.exe"), nullptr);
  EXPECT_TRUE(log_.contains(L"Loading " + bin + L"\\msvcr990.dll (0)"));
  EXPECT_EQ(GetModuleHandleW((bin + L"\\msvcr990.dll").c_str()), nullptr);
}

TEST_F(Loading, PreferredVariantFirstThenTheFixedList) {
  setting(keys::kPreferredJvmVariant, "server");
  RuntimeLayout layout;
  layout.variants = {L"classic"};
  std::string bin = narrowText(makeRuntime(path(L"jre"), layout)) + "\\bin";
  HMODULE library = loadJvmDll(bin + "\\java.exe");
  ASSERT_NE(library, nullptr);
  std::vector<std::wstring> expected;
  for (const char* v : {"server", "hotspot", "client", "server", "classic"})
    expected.push_back(L"Trying " + wideText(bin + "\\" + v + "\\jvm.dll") +
                       (std::string(v) == "classic" ? L" (exists 1)" : L" (exists 0)"));
  EXPECT_EQ(tried(), expected);
  EXPECT_TRUE(resolveCreateJavaVM(library));
  EXPECT_NE(createJavaVMEntry, nullptr);
}

TEST_F(Loading, PathKeepsTheLoadedRuntimeAndDropsTheOthers) {
  std::string before = pathVariable();
  RuntimeLayout none;
  none.variants = {};
  std::string jdkBin = narrowText(makeRuntime(path(L"jdk"), none)) + "\\bin";
  EXPECT_EQ(loadJvmDll(jdkBin + "\\java.exe"), nullptr);
  EXPECT_EQ(pathVariable(), before);
  EXPECT_TRUE(log_.contains(L"Setting PATH " + wideText(before + ";" + jdkBin)));
  EXPECT_TRUE(log_.contains(L"Setting PATH " + wideText(before + ";" + jdkBin + "\\..\\jre\\bin")));
  EXPECT_EQ(getenv("PATH"), before);  // the C runtime's copy too

  // A JDK whose own bin has no library: its private runtime is used.
  RuntimeLayout privateJre;
  privateJre.binFolder = L"jre\\bin";
  privateJre.variants = {L"client"};
  makeRuntime(path(L"jdk"), privateJre);
  log_.lines.clear();
  HMODULE library = loadJvmDll(jdkBin + "\\java.exe");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(tried().back(), L"Trying " + wideText(jdkBin + "\\..\\jre\\bin\\client\\jvm.dll") + L" (exists 1)");
  EXPECT_EQ(pathVariable(), before + ";" + jdkBin + "\\..\\jre\\bin");
  EXPECT_EQ(getenv("PATH"), pathVariable());
}

TEST_F(Loading, LibraryThatExistsButDoesNotLoad) {
  RuntimeLayout layout;
  layout.variants = {};
  std::wstring dir = makeRuntime(path(L"jre"), layout);
  CreateDirectoryW((dir + L"\\bin\\hotspot").c_str(), nullptr);
  writeFileBytes(dir + L"\\bin\\hotspot\\jvm.dll", "not a library");
  EXPECT_EQ(loadJvmDll(narrowText(dir) + "\\bin\\javaw.exe"), nullptr);
  EXPECT_TRUE(log_.contains(L"Trying " + dir + L"\\bin\\hotspot\\jvm.dll (exists 1)"));
  EXPECT_EQ(linesStartingWith(L"Failed with error code ").size(), 1u);  // only for the file that exists
  EXPECT_FALSE(resolveCreateJavaVM(nullptr));
}

TEST_F(Loading, NativeLibraryDirectoriesGoInFrontOfPath) {
  setting(keys::kNativeLibraryDirs, "lib;;..\\native;C:\\abs\\dir");
  std::string before = pathVariable();
  setNativeLibraryPath();
  std::string exeDir = exeDirectory();
  std::string expected = exeDir + "lib;" + exeDir + "..\\native;C:\\abs\\dir;" + before;
  EXPECT_EQ(pathVariable(), expected);
  EXPECT_TRUE(log_.contains(L"native lib dir is lib;;..\\native;C:\\abs\\dir"));
  EXPECT_TRUE(log_.contains(L"Setting PATH (native libs) " + wideText(expected)));
}

TEST_F(Loading, LongPathStillGetsTheRuntimeAppended) {
  std::string longPath = pathVariable() + ";" + std::string(14000, 'p');
  ASSERT_TRUE(SetEnvironmentVariableA("PATH", longPath.c_str()));
  setNativeLibraryPath();
  EXPECT_EQ(pathVariable(), longPath);
  std::string bin = narrowText(makeRuntime(path(L"jre"))) + "\\bin";
  ASSERT_NE(loadJvmDll(bin + "\\java.exe"), nullptr);
  EXPECT_EQ(pathVariable(), longPath + ";" + bin);

  // A value past Windows' own limit (32,767 characters) is refused there and
  // logged; Wine accepts any length, so that branch is not reached here.
}

std::wstring widePathVariable() {
  // Windows' limit for a variable; Wine takes no larger buffer (its size in bytes must fit 16 bits).
  std::wstring value(32767, L'\0');
  DWORD n = GetEnvironmentVariableW(L"PATH", value.data(), static_cast<DWORD>(value.size()));
  value.resize(n < value.size() ? n : 0);
  return value;
}

// Characters outside the ANSI code page, and under 932 characters of two bytes
// whose second is 0x5C: a narrow read loses them (Wine under 932 even returns
// only as many bytes as there are characters), so PATH goes wide all the way.
TEST_F(Loading, LongPathKeepsEveryCharacterInBothCopies) {
  std::wstring saved = widePathVariable();
  std::wstring longPath;
  while (longPath.size() < 19000) longPath += L"C:\\\u8868\u8868\u00e9\u20ac\\lib;";
  longPath += L"C:\\end";
  ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", longPath.c_str()));
  setting(keys::kNativeLibraryDirs, "");
  setNativeLibraryPath();
  EXPECT_EQ(widePathVariable(), longPath);
  std::wstring bin = wideText(narrowText(makeRuntime(path(L"jre"))) + "\\bin");
  ASSERT_NE(loadJvmDll(narrowText(bin) + "\\java.exe"), nullptr);
  EXPECT_EQ(widePathVariable(), longPath + L";" + bin);
  const wchar_t* runtimeCopy = _wgetenv(L"PATH");
  ASSERT_NE(runtimeCopy, nullptr);
  EXPECT_EQ(std::wstring(runtimeCopy), longPath + L";" + bin);
  SetEnvironmentVariableW(L"PATH", saved.c_str());
  _wputenv((L"PATH=" + saved).c_str());
}

// One reader serves every use of PATH: unset reads as empty (nothing logged),
// and the longest value Windows keeps (32,766 characters; Wine cuts a longer
// one to that) comes back whole.
TEST_F(Loading, PathReaderTakesUnsetAsEmptyAndTheLongestValueWhole) {
  std::wstring saved = widePathVariable();
  ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", nullptr));
  EXPECT_EQ(readPathVariable("failed (%d)"), std::optional<std::wstring>(L""));
  std::wstring longest(32766, L'p');
  ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", longest.c_str()));
  std::optional<std::wstring> read = readPathVariable("failed (%d)");
  EXPECT_TRUE(read && *read == longest);
  EXPECT_FALSE(log_.contains(L"failed ("));
  SetEnvironmentVariableW(L"PATH", saved.c_str());
}

class Packed : public DiscoveryTest {
 protected:
  std::wstring runtimeWithTool() {
    std::wstring dir = makeRuntime(path(L"jre"));
    writeFileBytes(dir + L"\\bin\\unpack200.exe", readFileBytes(standinUnpack200()));
    CreateDirectoryW((dir + L"\\lib").c_str(), nullptr);
    CreateDirectoryW((dir + L"\\lib\\ext").c_str(), nullptr);
    return dir;
  }
  int toolRuns(const std::wstring& dir) {
    std::string runs = readFileBytes(dir + L"\\bin\\unpack200.txt");
    return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
  }
};

TEST_F(Packed, EveryPackedArchiveInLibAndExtIsUnpackedOnce) {
  std::wstring dir = runtimeWithTool();
  for (const wchar_t* name : {L"lib\\rt.jar.pack", L"lib\\jsse.jar.pack", L"lib\\charsets.jar.pack",
                              L"lib\\ext\\localedata.jar.pack", L"lib\\ext\\deeper\\x.jar.pack"}) {
    CreateDirectoryW((dir + L"\\lib\\ext\\deeper").c_str(), nullptr);
    writeFileBytes(dir + L"\\" + name, "packed bytes");
  }
  std::string canonical = getFullPath(narrowText(dir), false);
  prepareJre(canonical);
  EXPECT_EQ(toolRuns(dir), 4);
  for (const wchar_t* jar : {L"lib\\rt.jar", L"lib\\jsse.jar", L"lib\\charsets.jar", L"lib\\ext\\localedata.jar"}) {
    EXPECT_EQ(readFileBytes(dir + L"\\" + jar), "packed bytes");
    EXPECT_FALSE(pathExists(dir + L"\\" + jar + L".pack"));
  }
  EXPECT_TRUE(pathExists(dir + L"\\lib\\ext\\deeper\\x.jar.pack"));
  EXPECT_EQ(linesStartingWith(L"Unpacking JRE").size(), 2u);  // "Unpacking JRE" and "... done"
  EXPECT_EQ(lineIndex(L"Unpacking JRE done"), static_cast<int>(log_.lines.size()) - 1);
  std::string runs = readFileBytes(dir + L"\\bin\\unpack200.txt");
  std::string rt = canonical + "\\lib\\rt.jar";
  EXPECT_NE(runs.find("-r \"" + rt + ".pack\" \"" + rt + "\""), std::string::npos) << runs;

  // Nothing is left to unpack: the next preparation runs nothing and says nothing.
  log_.lines.clear();
  prepareJre(canonical);
  EXPECT_EQ(toolRuns(dir), 4);
  EXPECT_EQ(linesStartingWith(L"Unpacking JRE").size(), 0u);
}

struct BrokenToolCase {
  const char* name;
  const char* exitCode;  // what the tool exits with, writing no jar
};

// A failed unpack keeps the packed archive, the runtime's only copy of it, for the next start.
TEST_F(Packed, FailedUnpackKeepsThePackedArchive) {
  const BrokenToolCase cases[] = {{"non-zero exit", "5"}, {"zero exit without a jar", "0"}};
  for (const BrokenToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring dir = runtimeWithTool();
    writeFileBytes(dir + L"\\bin\\unpack200.exit", c.exitCode);
    writeFileBytes(dir + L"\\lib\\rt.jar.pack", "packed");
    log_.lines.clear();
    prepareJre(getFullPath(narrowText(dir), false));
    EXPECT_EQ(toolRuns(dir), 1);
    EXPECT_EQ(readFileBytes(dir + L"\\lib\\rt.jar.pack"), "packed");
    EXPECT_FALSE(pathExists(dir + L"\\lib\\rt.jar"));
    EXPECT_TRUE(log_.contains(std::wstring(L"unpack200 exited with ") + wideText(c.exitCode)));

    // A working tool on the next start unpacks it and only then removes it.
    DeleteFileW((dir + L"\\bin\\unpack200.exit").c_str());
    prepareJre(getFullPath(narrowText(dir), false));
    EXPECT_EQ(readFileBytes(dir + L"\\lib\\rt.jar"), "packed");
    EXPECT_FALSE(pathExists(dir + L"\\lib\\rt.jar.pack"));
    EXPECT_TRUE(log_.contains(L"unpack200 exited with 0"));
    removeTree(dir);
  }
}

TEST_F(Packed, ArchiveBesideItsJarIsLeftAlone) {
  std::wstring dir = runtimeWithTool();
  writeFileBytes(dir + L"\\lib\\rt.jar.pack", "packed");
  writeFileBytes(dir + L"\\lib\\rt.jar", "jar");
  std::string canonical = getFullPath(narrowText(dir), false);
  prepareJre(canonical);
  EXPECT_EQ(toolRuns(dir), 0);
  EXPECT_TRUE(pathExists(dir + L"\\lib\\rt.jar.pack"));
  EXPECT_TRUE(log_.contains(L"checking " + wideText(canonical) + L"\\lib\\rt.jar"));
  EXPECT_FALSE(log_.contains(L"Unpacking JRE done"));
}

}  // namespace
}  // namespace wendle::test

/*
 * Tests the search's table-driven rules: reading the version from java's version line, and
 * deciding which cached versions may be stored or reused. It also covers splitting the location
 * setting into typed entries, choosing which entries the relative pass tries, and ranking
 * registered and located candidates. Further cases derive paths from a java executable, fix the
 * arguments of failure messages and name packed archives. JavaExeNameUnderEachCaseRule writes the
 * globals jvmHome and selectedJvmVersion through recordSelectedJvm and clears them at its end.
 */
#include <gtest/gtest.h>

#include "base/ConfigKeys.h"
#include "fs/PathRules.h"
#include "jvm_discovery/SearchRules.h"
#include "windows/Expansion.h"

namespace wendle {
namespace {

// Matching is case-sensitive, so the capitalised Java line yields nothing. The result runs to the
// next quotation mark, empty quotes give an empty version, and a missing closing mark gives none.
TEST(VersionLine, TakesTheTextUpToTheClosingQuotationMark) {
  struct Case {
    const char* line;
    std::optional<std::string> version;
  } cases[] = {
      {"java version \"1.8.0_66\"\n", "1.8.0_66"},
      {"java version \"1.8.0_66\"", "1.8.0_66"},
      {"openjdk version \"17.0.15\" 2025-04-15\n", "17.0.15"},
      {"java version \"21.0.2\" 2024-01-16 LTS\n", "21.0.2"},
      {"openjdk version \"1.7.0-ea\"\n", "1.7.0-ea"},
      {"java version \"\"\n", ""},
      {"java version \"1.8.0_66\n", std::nullopt},  // no closing mark (also a line cut short)
      {"Picked up JAVA_TOOL_OPTIONS: -Xmx1g\n", std::nullopt},
      {"Java version \"1.8.0\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(versionFromVersionLine(c.line), c.version) << c.line;
}

TEST(VersionCacheRules, WhatCountsAsAHit) {
  struct Case {
    const char* version;
    bool storable;
    bool usable;
  } cases[] = {
      {"1.6.", false, false},
      {"1.7.", false, false},
      {"1.5.", false, false},
      {"1.0.0", true, false},
      {"17.0.15\" 2025-04-1", true, false},  // cut-off line cached elsewhere
      {"1.6.0_45", true, true},
      {"1.6", true, true},
      {"", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isStorableCacheVersion(c.version), c.storable) << c.version;
    EXPECT_EQ(isUsableCachedVersion(c.version), c.usable) << c.version;
  }
}

TEST(LocationList, SplitsIntoTypedEntries) {
  // Empty pieces between semicolons are dropped. The first character of each piece is its type and
  // the rest its text, so S gets empty text and the string yields five entries.
  std::vector<LocationEntry> entries = splitLocationList(";;Ac:\\jre;;;S;EJAVA_HOME;B..\\jre;Y;");
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].type, 'A');
  EXPECT_EQ(entries[0].text, "c:\\jre");
  EXPECT_EQ(entries[1].type, 'S');
  EXPECT_EQ(entries[1].text, "");
  EXPECT_EQ(entries[2].type, 'E');
  EXPECT_EQ(entries[2].text, "JAVA_HOME");
  EXPECT_EQ(entries[3].text, "..\\jre");
  EXPECT_EQ(entries[4].type, 'Y');
  EXPECT_TRUE(splitLocationList("").empty());
  EXPECT_TRUE(splitLocationList(";;;").empty());
  // A double-byte path (code page 932, second byte 0x5C) stays whole.
  EXPECT_EQ(splitList("A\x95\x5C\\jre;Bx"), (std::vector<std::string>{"A\x95\x5C\\jre", "Bx"}));
}

// A drive letter, even drive-relative c:jre, or a UNC path counts as absolute; a lone leading
// backslash does not. The relative pass tries every B entry, A and R entries only when not
// absolute, and never E, S, Y or X.
TEST(LocationList, RelativePass) {
  struct Case {
    char type;
    const char* text;
    bool absolute;
    bool tried;
  } cases[] = {
      {'B', "..\\jre", false, true},    {'B', "C:\\jre", true, true},  {'B', "\\\\srv\\jre", true, true},
      {'A', "jre", false, true},        {'R', "C:\\jre", true, false}, {'R', "\\\\srv\\jre", true, false},
      {'A', "c:jre", true, false},      {'R', "\\jre", false, true},   {'A', "j", false, true},
      {'E', "JAVA_HOME", false, false}, {'S', "", false, false},       {'Y', "", false, false},
      {'X', "jre", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAbsoluteLocationText(c.text), c.absolute) << c.text;
    EXPECT_EQ(isTriedInRelativePass({c.type, c.text}), c.tried) << c.type << c.text;
  }
}

// A located candidate wins a tie with a registered one, and a machine candidate wins a tie with a
// user one. keepGreater replaces only on a strictly greater version, so 1.8.0 replaces 1.8 but a
// second 1.8 does not.
TEST(Ranking, RegistryChoicesAndTieBreaks) {
  JvmCandidate soft8{"s8", "1.8.0_66"}, loc8{"l8", "1.8.0_66"}, loc7{"l7", "1.7.0_80"};
  EXPECT_EQ(chooseRegistered(soft8, loc8)->javaExe, "l8");  // equal: located wins
  EXPECT_EQ(chooseRegistered(soft8, loc7)->javaExe, "s8");
  EXPECT_EQ(chooseRegistered(std::nullopt, loc7)->javaExe, "l7");
  EXPECT_EQ(chooseRegistered(soft8, std::nullopt)->javaExe, "s8");
  EXPECT_FALSE(chooseRegistered(std::nullopt, std::nullopt));

  JvmCandidate user{"u", "1.8.0_66"}, machine{"m", "1.8.0_66"}, newer{"n", "1.8.0_101"};
  EXPECT_EQ(chooseLocated(user, machine)->javaExe, "m");  // equal: machine wins
  EXPECT_EQ(chooseLocated(newer, machine)->javaExe, "n");
  EXPECT_EQ(chooseLocated(user, newer)->javaExe, "n");
  EXPECT_EQ(chooseLocated(user, std::nullopt)->javaExe, "u");

  std::optional<JvmCandidate> best;
  keepGreater(best, {"a", "1.8"});
  keepGreater(best, {"b", "1.8"});  // equal: the first stays
  EXPECT_EQ(best->javaExe, "a");
  keepGreater(best, {"c", "1.8.0"});
  EXPECT_EQ(best->javaExe, "c");
  keepGreater(best, {"d", "1.7"});
  EXPECT_EQ(best->javaExe, "c");
}

// Key names are sorted as text in descending order, so 9 comes before 11 and 1.8.0_66 before
// 1.8.0_101.
TEST(Ranking, JavaSoftOrderIsDescendingText) {
  EXPECT_EQ(javaSoftTryOrder({"1.8", "1.8.0_101", "1.8.0_66"}),
            (std::vector<std::string>{"1.8.0_66", "1.8.0_101", "1.8"}));
  EXPECT_EQ(javaSoftTryOrder({"1.7", "11", "9", "1.8"}), (std::vector<std::string>{"9", "11", "1.8", "1.7"}));
}

// The bin directory is everything before the last backslash. The private runtime path appends
// ..\jre\bin\java.exe to it, with a backslash between them unless the bin directory is empty. The
// windowed path drops the last four characters, or a whole shorter name, and appends w.exe.
TEST(JvmLibraryPaths, BinDirectoryAndPrivateRuntime) {
  struct Case {
    const char* exe;
    const char* bin;
    const char* privateJre;
    const char* windowed;
  } cases[] = {
      {"c:\\jre\\bin\\java.exe", "c:\\jre\\bin", "c:\\jre\\bin\\..\\jre\\bin\\java.exe", "c:\\jre\\bin\\javaw.exe"},
      {"c:\\jre\\bin\\javaw.exe", "c:\\jre\\bin", "c:\\jre\\bin\\..\\jre\\bin\\java.exe", "c:\\jre\\bin\\javaww.exe"},
      {"c:\\jdk\\bin\\JAVAW.EXE", "c:\\jdk\\bin", "c:\\jdk\\bin\\..\\jre\\bin\\java.exe", "c:\\jdk\\bin\\JAVAWw.exe"},
      {"x", "", "..\\jre\\bin\\java.exe", "w.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(binDirectoryOf(c.exe), c.bin) << c.exe;
    EXPECT_EQ(privateJrePathOf(c.exe), c.privateJre) << c.exe;
    EXPECT_EQ(windowedExePathOf(c.exe), c.windowed) << c.exe;
  }
}

// One rule removes the java executable's name; the runtime search compares
// "javaw.exe" ignoring case (canonical paths are lower case, configured ones
// need not be), the runtime's home for expansion compares it exactly.
TEST(JvmLibraryPaths, JavaExeNameUnderEachCaseRule) {
  struct Case {
    const char* exe;
    const char* ignoringCase;  // the search's rule
    const char* exact;         // recordSelectedJvm's rule
  } cases[] = {
      {"C:\\JRE\\BIN\\JAVAW.EXE", "C:\\JRE\\BIN\\", "C:\\JRE\\BIN\\J"},
      {"C:\\jre\\bin\\Javaw.exe", "C:\\jre\\bin\\", "C:\\jre\\bin\\J"},
      {"c:\\jre\\bin\\javaw.exe", "c:\\jre\\bin\\", "c:\\jre\\bin\\"},
      {"C:\\JRE\\BIN\\JAVA.EXE", "C:\\JRE\\BIN\\", "C:\\JRE\\BIN\\"},
      {"c:\\jre\\bin\\jre.exe", "c:\\jre\\bin", "c:\\jre\\bin"},  // any other name counts eight
      {"javaw.exe", "", ""},
      {"x", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withoutJavaExeName(c.exe, NameCase::IgnoreAscii), c.ignoringCase) << c.exe;
    EXPECT_EQ(withoutJavaExeName(c.exe, NameCase::Exact), c.exact) << c.exe;
    // The private runtime path follows the ignoring-case rule and keeps its trailing backslash.
    EXPECT_EQ(privateJrePathOf(c.exe), std::string(c.ignoringCase) + "..\\jre\\bin\\java.exe") << c.exe;
    recordSelectedJvm(c.exe, "17");
    // recordSelectedJvm sets jvmHome to the exact rule's result followed by .., so the upper-case
    // JAVAW.EXE case gives C:\JRE\BIN\J.. .
    EXPECT_EQ(jvmHome, std::string(c.exact) + "..") << c.exe;
  }
  // Both globals are cleared so that later tests start without a selected runtime.
  jvmHome.clear();
  selectedJvmVersion.reset();
}

// The failure table alone says what each message's "{0}" takes: 1016 the
// launcher's bitness, the location messages the location, 1005 nothing.
TEST(FailureMessages, EachMessageCarriesItsArgument) {
  // For every source the table is non-empty, only kMsgNoJvm carries a fixed argument (64), and
  // only the two not-loadable keys take the location.
  for (JvmSource source : {JvmSource::None, JvmSource::PathSearch, JvmSource::Location,
                           JvmSource::EnvironmentVariable, JvmSource::Registry}) {
    std::vector<FailureMessage> messages = failureMessages(source);
    ASSERT_FALSE(messages.empty());
    for (const FailureMessage& m : messages) {
      std::string fixed = m.fixedArgument ? m.fixedArgument : "(none)";
      EXPECT_EQ(fixed, m.key == keys::kMsgNoJvm ? "64" : "(none)") << m.key;
      EXPECT_EQ(m.withLocation, m.key == keys::kMsgJvmNotLoadable || m.key == keys::kMsgJvmLocationNotLoadable)
          << m.key;
    }
  }
}

TEST(PackedArchives, TargetsAndArguments) {
  // Only a name ending in .jar.pack has a target: .pack is removed and the letter case is kept.
  // The unpack command line is -r followed by the two paths, each quoted.
  EXPECT_EQ(packTargetName("rt.jar.pack"), "rt.jar");
  EXPECT_EQ(packTargetName("RT.JAR.PACK"), "RT.JAR");
  EXPECT_EQ(packTargetName("rt.pack"), "");
  EXPECT_EQ(packTargetName(".jar.pack"), ".jar");
  EXPECT_EQ(unpackArguments("c:\\j\\lib\\rt.jar.pack", "c:\\j\\lib\\rt.jar"),
            "-r \"c:\\j\\lib\\rt.jar.pack\" \"c:\\j\\lib\\rt.jar\"");
}

}  // namespace
}  // namespace wendle

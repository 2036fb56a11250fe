/*
 * Tests the version rules: parsing version text into integer lists and testing a list strictly or
 * leniently against a minimum or maximum. It also covers deciding whether a version matches or may
 * match its bounds, the pre-release permissions with their log line, and ordering two versions.
 * Comparisons are made on the parsed numbers, not on the text.
 */
#include <gtest/gtest.h>

#include "jvm_discovery/VersionRules.h"
#include "support/LogCapture.h"

namespace wendle {
namespace {

// Runs of '.', '_', '-' and '+' split the text. Each part contributes its leading number, or 0
// when it has none (b17, ea, x), and each number saturates at 2147483647.
TEST(VersionRules, ParseSplitsAtEverySeparator) {
  struct Case {
    const char* text;
    VersionList list;
  } cases[] = {
      {"", {}},
      {"1.8.0_66-b17", {1, 8, 0, 66, 0}},
      {"1.7.0-ea", {1, 7, 0, 0}},
      {"9-ea", {9, 0}},
      {"17.0.15", {17, 0, 15}},
      {"11.0.2+9", {11, 0, 2, 9}},
      {"..1__8--", {1, 8}},   // runs, leading and trailing separators make no parts
      {"1. 8", {1, 8}},       // leading white space before the number
      {"1.8x.3", {1, 8, 3}},  // only the leading number of a part counts
      {"x", {0}},
      {"+-._", {}},
      {"1.99999999999", {1, 2147483647}},  // saturates
      {"1.2147483648", {1, 2147483647}},
      {"1.2147483647", {1, 2147483647}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseVersion(c.text), c.list) << c.text;
}

// Components are compared up to the bound's length and later ones are ignored; an empty bound
// passes everything. When the version is shorter but equal over its own length, the strict test
// fails and the lenient one passes, as 1.8 against 1.8.0 shows.
TEST(VersionRules, BoundsStrictAndLenient) {
  struct Case {
    const char* bound;
    const char* version;
    bool isMaximum;
    bool strict;   // result of the strict test
    bool lenient;  // result of the lenient test
  } cases[] = {
      {"1.6", "1.6.0_20", false, true, true},
      {"1.6.0_20", "1.6.0_7", false, false, false},  // 20 > 7 numerically, not as text
      {"1.6.0_7", "1.6.0_20", false, true, true},
      {"1.7", "1.7.0_80", true, true, true},
      {"1.7", "1.8.0", true, false, false},
      {"1.8.0", "1.8", false, false, true},  // shorter and equal: strict fails, lenient passes
      {"1.8.0", "1.8", true, false, true},
      {"1.8", "1.8.0_66", true, true, true},  // components past the bound are ignored
      {"", "1.2", false, true, true},
      {"", "", true, true, true},
      {"1.6", "", false, false, true},
      {"1.8", "1.7.9", false, false, false},
      {"1.8", "1.9", false, true, true},
      {"9", "17.0.15", false, true, true},
      {"11", "17.0.15", true, false, false},
  };
  for (const Case& c : cases) {
    VersionList bound = parseVersion(c.bound), version = parseVersion(c.version);
    EXPECT_EQ(satisfiesBound(bound, version, c.isMaximum, false), c.strict)
        << c.bound << (c.isMaximum ? " max " : " min ") << c.version;
    EXPECT_EQ(satisfiesBound(bound, version, c.isMaximum, true), c.lenient)
        << c.bound << (c.isMaximum ? " max " : " min ") << c.version;
  }
}

// versionMayMatch behaves as the lenient test with no pre-release rule, so 1.8 may match a minimum
// of 1.8.0 and 9-ea may match, though neither matches.
TEST(VersionRules, MatchesAndMayMatch) {
  struct Case {
    const char* text;
    const char* minimum;
    const char* maximum;
    bool matches;  // allowBeta and pre-releases off
    bool mayMatch;
  } cases[] = {
      {"1.8", "1.8.0", "", false, true},
      {"1.8.0_66", "1.8.0", "1.8", true, true},
      {"1.7.0_80", "1.6", "1.7", true, true},
      {"1.8.0", "1.6", "1.7", false, false},
      {"21.0.2", "17", "", true, true},
      {"9-ea", "", "", false, true},  // pre-release: refused, but the registry test has no such rule
  };
  for (const Case& c : cases) {
    VersionList minimum = parseVersion(c.minimum), maximum = parseVersion(c.maximum);
    EXPECT_EQ(versionMatches(c.text, minimum, maximum, false, false), c.matches) << c.text;
    EXPECT_EQ(versionMayMatch(c.text, minimum, maximum), c.mayMatch) << c.text;
  }
}

// ea, beta and rc all mark a pre-release, and either permission admits one.
TEST(VersionRules, PrereleaseNeedsEitherPermission) {
  struct Case {
    const char* text;
    bool allowBeta;
    bool allowPrereleases;
    bool result;
  } cases[] = {
      {"9-ea", false, false, false},       {"9-ea", true, false, true},     {"9-ea", false, true, true},
      {"1.7.0-beta", false, false, false}, {"11-rc2", false, false, false}, {"1.8.0_66", false, false, true},
  };
  for (const Case& c : cases) {
    // A fresh capture per case lets each check see only its own call's log line, which is written
    // exactly when the version is refused.
    test::LogCapture log;
    EXPECT_EQ(versionMatches(c.text, {}, {}, c.allowBeta, c.allowPrereleases), c.result) << c.text;
    EXPECT_EQ(log.contains(L"beta vm not allowed"), !c.result) << c.text;
  }
  // Once allowed, 9-ea is compared as 9,0: inside a maximum of 9, outside a minimum of 9.1.
  EXPECT_TRUE(versionMatches("9-ea", parseVersion("9"), parseVersion("9"), true, false));
  EXPECT_FALSE(versionMatches("9-ea", parseVersion("9.1"), {}, true, false));
}

// The parsed lists are compared: a longer list beats its own prefix, any version beats the empty
// one, and 1.8.0_101 beats 1.8.0_66 because 101 > 66.
TEST(VersionRules, Greater) {
  struct Case {
    const char* a;
    const char* b;
    bool greater;
  } cases[] = {
      {"1.8.0", "1.8", true},
      {"1.8", "1.8.0", false},
      {"1.8.0_66", "1.8.0_66", false},
      {"1.8.0_101", "1.8.0_66", true},
      {"1.8.0_66", "1.8.0_101", false},
      {"1.8", "", true},
      {"", "1.8", false},
      {"", "", false},
      {"17.0.15", "1.8.0_66", true},
      {"1.7.0", "1.8", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isVersionGreater(c.a, c.b), c.greater) << c.a << " > " << c.b;
}

}  // namespace
}  // namespace wendle

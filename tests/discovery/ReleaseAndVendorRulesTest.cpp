// A runtime's release file as its version, the order of registered runtimes
// and the wording of a refused candidate.
#include <gtest/gtest.h>

#include "discovery/ReleaseFixtures.h"
#include "jvm_discovery/Refusal.h"
#include "jvm_discovery/RuntimeRelease.h"
#include "jvm_discovery/VendorRegistrations.h"

namespace wendle {
namespace {

using test::kDebian17Release;
using test::kTemurin25Release;

// JAVA_RUNTIME_VERSION is read first and cut at '+', so 21.0.2+13-LTS-58 gives 21.0.2 and
// 22-ea+27-2262 keeps 22-ea. When it is absent, or empty before the '+', JAVA_VERSION is used.
// Quotes may be left off, an unclosed quote yields nothing, and a key must match the whole name.
TEST(ReleaseFile, VersionAsJavaVersionPrintsIt) {
  struct Case {
    const char* name;
    std::string text;
    std::string version;  // empty: none
  } cases[] = {
      {"debian", kDebian17Release, "17.0.15"},
      {"temurin", kTemurin25Release, "25.0.3"},
      {"early access keeps its marker", "JAVA_VERSION=\"22\"\nJAVA_RUNTIME_VERSION=\"22-ea+27-2262\"\n", "22-ea"},
      {"CR LF", "IMPLEMENTOR=\"Oracle Corporation\"\r\nJAVA_RUNTIME_VERSION=\"21.0.2+13-LTS-58\"\r\n", "21.0.2"},
      {"no runtime version", "IMPLEMENTOR=\"Oracle Corporation\"\nJAVA_VERSION=\"1.8.0_202\"\nOS_NAME=\"Windows\"\n",
       "1.8.0_202"},
      {"runtime version without a build", "JAVA_RUNTIME_VERSION=\"11.0.2\"", "11.0.2"},
      {"empty runtime version", "JAVA_RUNTIME_VERSION=\"+7\"\nJAVA_VERSION=\"11\"\n", "11"},
      {"neither", "IMPLEMENTOR=\"Debian\"\nOS_NAME=\"Linux\"\n", ""},
      {"empty file", "", ""},
      {"unclosed quotation mark", "JAVA_VERSION=\"17.0.1\n", ""},
      {"name must match whole", "MY_JAVA_VERSION=\"9\"\nJAVA_VERSION_DATE=\"2020\"\n", ""},
      {"unquoted", "JAVA_VERSION=11.0.2\r\n", "11.0.2"},
  };
  for (const Case& c : cases) EXPECT_EQ(versionFromReleaseFile(c.text), c.version) << c.name;
}

// Shift-JIS (code page 932): lead bytes 0x81-0x9F and 0xE0-0xFC; "\x95\x5C" is
// one character whose second byte is a backslash.
LeadBytePredicate shiftJisLeadBytes() {
  return [](unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
}

// The release file lies in the folder above bin; when that folder is named jre in any letter case,
// the folder above it is tried second. The lead-byte predicate keeps the 0x5C after 0x95 inside
// its character, so it is neither a separator nor the start of a name jre. A bare java.exe gives
// no path.
TEST(ReleaseFile, WhereItLies) {
  struct Case {
    const char* javaExe;
    std::vector<std::string> paths;
  } cases[] = {
      {"c:\\jdk-17\\bin\\java.exe", {"c:\\jdk-17\\release"}},
      {"c:\\jdk1.8.0_66\\jre\\bin\\java.exe", {"c:\\jdk1.8.0_66\\jre\\release", "c:\\jdk1.8.0_66\\release"}},
      {"c:\\jdk\\JRE\\bin\\javaw.exe", {"c:\\jdk\\JRE\\release", "c:\\jdk\\release"}},
      {"c:\\app\\jre8\\bin\\java.exe", {"c:\\app\\jre8\\release"}},
      {"c:\\\x95\x5C\\bin\\java.exe", {"c:\\\x95\x5C\\release"}},          // the folder's last byte is 0x5C
      {"c:\\x\\\x95\x5Cjre\\bin\\java.exe", {"c:\\x\\\x95\x5Cjre\\release"}},  // not a folder named jre
      {"java.exe", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(releaseFilePaths(c.javaExe, shiftJisLeadBytes()), c.paths) << c.javaExe;
}

// Higher version lists come first, and a longer list beats its own prefix, so 21.0.0 ranks above
// 21. Equal versions keep the order found, so machine-17.0.10 stays ahead of user-17.0.10.
TEST(VendorRegistrations, RankedByVersionNumbersThenByTheOrderFound) {
  std::vector<JvmCandidate> found = {{"machine-17.0.9", "17.0.9"}, {"machine-11", "11.0.22.7"},
                                     {"machine-17.0.10", "17.0.10"}, {"machine-21", "21"},
                                     {"user-17.0.10", "17.0.10"},    {"user-21.0.0", "21.0.0"}};
  rankVendorCandidates(found);
  std::vector<std::string> order;
  for (const JvmCandidate& c : found) order.push_back(c.javaExe);
  EXPECT_EQ(order, (std::vector<std::string>{"user-21.0.0", "machine-21", "machine-17.0.10", "user-17.0.10",
                                             "machine-17.0.9", "machine-11"}));
}

// versionRefusal gives the reason or nothing. Allowing pre-releases lifts only that rule, so 9-ea
// is still below a minimum of 11.
TEST(Refusal, ReasonsOfVersions) {
  VersionList min11 = parseVersion("11"), max17 = parseVersion("17"), none;
  struct Case {
    const char* version;
    const VersionList& minimum;
    const VersionList& maximum;
    bool prereleaseAllowed;
    std::optional<Refusal> refusal;
  } cases[] = {
      {"1.8.0_66", min11, max17, false, Refusal::BelowMinimum},
      {"21.0.2", min11, max17, false, Refusal::AboveMaximum},
      {"17.0.15", min11, max17, false, std::nullopt},
      {"11", min11, max17, false, std::nullopt},
      {"17-ea", min11, max17, false, Refusal::Prerelease},
      {"17-ea", min11, max17, true, std::nullopt},
      {"9-ea", min11, none, true, Refusal::BelowMinimum},
  };
  for (const Case& c : cases)
    EXPECT_EQ(versionRefusal(c.version, c.minimum, c.maximum, c.prereleaseAllowed), c.refusal) << c.version;
  // Registry names are a first sieve: "11" passes a minimum of 11.0.2 leniently, not strictly.
  VersionList min1102 = parseVersion("11.0.2");
  // The last argument picks the lenient test, under which a shorter name that is equal over its
  // own length passes.
  EXPECT_EQ(boundRefusal(parseVersion("11"), min1102, none, true), std::nullopt);
  EXPECT_EQ(boundRefusal(parseVersion("11"), min1102, none, false), Refusal::BelowMinimum);
}

TEST(Refusal, LineNamesCandidateVersionAndReason) {
  struct Case {
    std::string version;
    Refusal reason;
    std::string line;
  } cases[] = {
      {"1.8.0_66", Refusal::BelowMinimum, "refused c:\\jdk (version 1.8.0_66): below the minimum 11.0.2"},
      {"21.0.2", Refusal::AboveMaximum, "refused c:\\jdk (version 21.0.2): above the maximum 11.0.2"},
      {"22-ea", Refusal::Prerelease, "refused c:\\jdk (version 22-ea): pre-release"},
      {"17.0.15", Refusal::NoJvmDll, "refused c:\\jdk (version 17.0.15): no jvm.dll in its variant directories"},
      {"", Refusal::NoCreateJavaVM, "refused c:\\jdk: a jvm.dll without JNI_CreateJavaVM"},
      {"", Refusal::NoJavaExe, "refused c:\\jdk: no java.exe"},
  };
  // An empty version drops the parenthesis, and the bound text appears only in the minimum and
  // maximum reasons.
  for (const Case& c : cases) EXPECT_EQ(refusalLine("c:\\jdk", c.version, c.reason, "11.0.2"), c.line);
}

}  // namespace
}  // namespace wendle

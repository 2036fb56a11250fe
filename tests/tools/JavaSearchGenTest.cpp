// The generator's side of the runtime search: vendor registrations after the
// registry entry, the release file on by default, the no-runtime message that
// names the accepted versions, and inspect reading them back.
#include <gtest/gtest.h>

#include "GenTestSupport.h"
#include "base/ConfigKeys.h"

namespace wendle::gen::test {
namespace {

namespace k = wendle::keys;

// Builds small configurations and checks how the java section is packed: which letters land in the
// location list, when the release-file key appears, and which default no-runtime message the
// version bounds produce. The last test feeds each packed location form through the listing and
// the configuration output, then rebuilds from that configuration and requires identical bytes.
// JavaSearchGen only adds a lookup of one message by key.
class JavaSearchGen : public GenTest {
 protected:
  // Copying into a map lets operator[] return an empty string for an absent key, so a missing
  // message fails the comparison rather than the lookup.
  std::u16string message(const InspectedPayload& p, int32_t key) {
    std::map<int32_t, std::u16string> messages(p.messages.begin(), p.messages.end());
    return messages[key];
  }
};

// Switching the release file off drops its key entirely rather than storing 0; with nothing said,
// it is packed as 1.
TEST_F(JavaSearchGen, ReleaseFileOffLeavesTheKeyOut) {
  auto settings = settingsOf(buildAndRead("[java]\nrelease_file = false\n"));
  EXPECT_EQ(settings.count(k::kReleaseFile), 0u);
}

// restrict_registry removes both V entries: the explicit vendor_registrations entry and the one a
// registry entry adds behind itself.
TEST_F(JavaSearchGen, RestrictedRegistryWritesNoVendorEntry) {
  auto settings = settingsOf(buildAndRead(
      "[java]\nrestrict_registry = true\n[[java.location]]\ntype = \"registry\"\n"
      "[[java.location]]\ntype = \"vendor_registrations\"\n[[java.location]]\ntype = \"search_path\"\n"));
  EXPECT_EQ(settings[k::kJvmLocations], "Y;S");
}

// vendors is accepted only on a registry entry. Anywhere else the build fails, and the diagnostic
// names the entry by index and field.
TEST_F(JavaSearchGen, VendorsFieldBelongsToTheRegistryEntry) {
  writeFile(dir_ / "bad.toml", "[[java.location]]\ntype = \"search_path\"\nvendors = true\n");
  Diagnostic diag;
  EXPECT_FALSE(buildExecutable((dir_ / "bad.toml").string(), stub_.string(), (dir_ / "bad.exe").string(), diag));
  EXPECT_EQ(diag.setting, "java.location[0].vendors");
  EXPECT_NE(diag.text.find("not used by type"), std::string::npos) << diag.text;
}

// With no bounds the message has no version part. With both bounds it says "11 to 17", and with
// one only it says "or later" or "or earlier". A no_jvm under messages replaces the generated text
// whatever the bounds.
TEST_F(JavaSearchGen, NoRuntimeMessageNamesTheAcceptedVersions) {
  struct Case {
    const char* toml;
    std::u16string text;
  } cases[] = {
      {"", u"No suitable {0}-bit Java runtime was found. Please install one."},
      {"[java]\nmin_version = \"11\"\nmax_version = \"17\"\n",
       u"No suitable {0}-bit Java runtime was found (Java 11 to 17 is needed). Please install one."},
      {"[java]\nmin_version = \"17\"\n",
       u"No suitable {0}-bit Java runtime was found (Java 17 or later is needed). Please install one."},
      {"[java]\nmax_version = \"1.8\"\n",
       u"No suitable {0}-bit Java runtime was found (Java 1.8 or earlier is needed). Please install one."},
      {"[java]\nmin_version = \"11\"\n[messages]\nno_jvm = \"Kein Java ({0})\"\n", u"Kein Java ({0})"},
  };
  for (const Case& c : cases) EXPECT_EQ(message(buildAndRead(c.toml), k::kMsgNoJvm), c.text) << c.toml;
}

// A registry entry packs as Y;V unless vendors = false, and giving the configuration back folds
// Y;V into one registry entry. The third case checks that the release file, on by default, shows
// in the listing.
TEST_F(JavaSearchGen, InspectNamesAndGivesBackEveryRegistryForm) {
  struct Case {
    const char* toml;
    const char* packed;
    const char* listed;      // in inspect's listing
    const char* configured;  // in the configuration inspect --toml gives back
  } cases[] = {
      {"[[java.location]]\ntype = \"registry\"\n", "Y;V", "\"Y;V\" (registry, vendor_registrations)",
       "type = 'registry'"},
      {"[[java.location]]\ntype = \"registry\"\nvendors = false\n", "Y", "\"Y\" (registry)", "vendors = false"},
      {"[[java.location]]\ntype = \"vendor_registrations\"\n", "V", "3001  java.release_file",
       "type = 'vendor_registrations'"},
      {"[[java.location]]\ntype = \"vendor_registrations\"\n[[java.location]]\ntype = \"registry\"\nvendors = false\n"
       "[java]\nrelease_file = false\n",
       "V;Y", "\"V;Y\" (vendor_registrations, registry)", "release_file = false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml);
    InspectedPayload first = buildAndRead(c.toml, "first.exe");
    EXPECT_EQ(settingsOf(first)[k::kJvmLocations], c.packed);
    std::string listing = formatListing(first);
    EXPECT_NE(listing.find(c.listed), std::string::npos) << listing;
    std::string config = formatConfiguration(first);
    EXPECT_NE(config.find(c.configured), std::string::npos) << config;
    writeFile(dir_ / "again.toml", config);
    Diagnostic diag;
    ASSERT_TRUE(
        buildExecutable((dir_ / "again.toml").string(), stub_.string(), (dir_ / "second.exe").string(), diag))
        << diag.format() << "\n" << config;
    EXPECT_EQ(readFile(dir_ / "first.exe"), readFile(dir_ / "second.exe")) << config;
  }
}

}  // namespace
}  // namespace wendle::gen::test

// Damaged payloads: every reader ends the launcher with its own text and exit
// code 1. While the configuration is read, errors go to a message box (which
// headless Wine refuses at once), so the texts are checked in the log.
#include <gtest/gtest.h>

#include "base/ConfigKeys.h"
#include "payload/PayloadFormat.h"
#include "support/Scenario.h"

namespace wendle::test {
namespace {

// Returns the little-endian bytes of v, lowest first: 0x12345678 gives 78 56 34 12.
std::string le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// Builds a complete 20-byte header: the magic, two zero ints and eight zero bytes that are read as
// a long. The cases append their damaged fields after it.
std::string header() { return le32(payload::kMagic) + le32(0) + le32(0) + std::string(8, '\0'); }

// name becomes the test's suffix, appended is what goes after the launcher stub, and text is the
// error the launcher must report.
struct DamageCase {
  const char* name;
  std::string appended;
  const wchar_t* text;
};

class DamagedPayload : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPayload, EndsWithTheReadersText) {
  Scenario s;
  std::wstring exe = s.writeLauncherBytes(GetParam().appended);
  ASSERT_FALSE(exe.empty());
  RunResult r = s.run(exe, L"/?");
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "") << "message-box mode holds until the configuration is read";
  EXPECT_TRUE(r.logHasLine(std::wstring(L"showing error: ") + GetParam().text)) << toUtf8(r.log);
}

// After the header the cases imply this layout: a settings count; entries of key, byte length and
// narrow text; a message count; entries of id, byte length and UTF-16 text; then a section count.
// Each case cuts or spoils one field.
INSTANTIATE_TEST_SUITE_P(
    Cuts, DamagedPayload,
    ::testing::Values(
        DamageCase{"NoPayload", "", L"Internal Error: readInt"},
        DamageCase{"CutInsideMagic", std::string("\xD5\x13", 2), L"Internal Error: readInt"},
        DamageCase{"WrongMagic", le32(0x12345678) + std::string(16, '\0'), L"Internal Error: magic"},
        DamageCase{"CutInsideReservedLong", le32(payload::kMagic) + le32(0) + le32(0) + "abc",
                   L"Internal Error: readLong"},
        DamageCase{"CutInsideString", header() + le32(1) + le32(101) + le32(10) + "abc", L"Internal Error: readString"},
        DamageCase{"CutInsideWString", header() + le32(0) + le32(1) + le32(1000) + le32(8) + "a\0b",
                   L"Internal Error: readWString"},
        DamageCase{"CutInsideSectionCount", header() + le32(0) + le32(0) + "\x01", L"Internal Error: readInt"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(PayloadScenario, StubWithoutPayloadLogsTheShortRead) {
  Scenario s;
  std::wstring exe = s.writeLauncherBytes("");
  RunResult r = s.run(exe, L"/?");
  EXPECT_EQ(r.exitCode, 1u);
  bool found = false;
  for (const auto& line : r.logLines())
    if (line.rfind(L"error ", 0) == 0 && line.size() > 2 && line.substr(line.size() - 2) == L" 0") found = true;
  EXPECT_TRUE(found) << toUtf8(r.log);
}

// The payload begins after the last section's raw data whatever that section is called.
TEST(PayloadScenario, LastSectionNameDoesNotMatter) {
  Scenario s;
  std::string image = readFileBytes(stubPath());
  ASSERT_GT(image.size(), 64u);
  // The PE header offset sits at byte 60 of the DOS header; only its low two bytes are read here.
  uint32_t lfanew = static_cast<uint8_t>(image[60]) | (static_cast<uint8_t>(image[61]) << 8);
  uint16_t sections = static_cast<uint8_t>(image[lfanew + 6]) | (static_cast<uint8_t>(image[lfanew + 7]) << 8);
  uint16_t optional = static_cast<uint8_t>(image[lfanew + 20]) | (static_cast<uint8_t>(image[lfanew + 21]) << 8);
  // The section table follows the 24 bytes of signature and file header plus the optional header,
  // at 40 bytes per entry. For example, a header at 0x80 with optional size 0xE0 and 5 sections
  // puts the last entry at 128+24+224+160 = 536. The first 8 bytes of that entry are its name.
  size_t last = lfanew + 24 + optional + 40 * (sections - 1);
  std::string original(image, last, 8);
  image.replace(last, 8, std::string(".zzdata\0", 8));
  std::wstring renamedStub = s.path(L"renamed-stub.exe");
  ASSERT_TRUE(writeFileBytes(renamedStub, image));

  std::string block;
  std::string error;
  ASSERT_TRUE(payload::encodePayload(basePayload(), block, error));
  uint64_t offset = 0;
  // The payload offset is taken from the renamed image, and the image is cut there so that the
  // block starts exactly at that offset.
  ASSERT_TRUE(payload::payloadOffset(image, offset));
  image.resize(offset);
  std::wstring exe = s.path(L"renamed.exe");
  ASSERT_TRUE(writeFileBytes(exe, image + block));
  RunResult r = s.run(exe, L"/?");
  EXPECT_EQ(r.exitCode, 0u) << "original last section " << original.c_str();
  EXPECT_EQ(r.out.rfind("Usage: renamed.exe ", 0), 0u);
  // The log must report the same section count that the header gives.
  EXPECT_TRUE(r.logContains(L"number of sections: " + std::to_wstring(sections)));
}

}  // namespace
}  // namespace wendle::test

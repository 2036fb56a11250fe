#include "payload/EmbeddedNames.h"

#include <gtest/gtest.h>

#include <string>

#include "support/EmbeddedNameCases.h"

namespace wendle {
namespace {

TEST(EmbeddedNames, OnlyNamesThatStayInsideTheDirectoryAreAccepted) {
  for (const auto& c : test::kEmbeddedNameCases) EXPECT_EQ(isAcceptedEmbeddedName(c.name), c.accepted) << c.name;
}

TEST(EmbeddedNamesReason, NamesTheProblem) {
  EXPECT_STREQ(embeddedNameProblem("x\\y\\z.dll"), "more than one directory level");
  EXPECT_STREQ(embeddedNameProblem("C:\\x.dll"), "drive or stream name");
  EXPECT_STREQ(embeddedNameProblem("..\\x.dll"), "relative path component");
  EXPECT_STREQ(embeddedNameProblem("lib\\aux.dll"), "device name");
  EXPECT_EQ(embeddedNameProblem("lib\\b.dll"), nullptr);
}

// A stand-in for the conversion of code page 932: "\x95\x5C" is U+8868 and
// "\x83\x5C" U+30BD, whose second bytes are the backslash's; other bytes below
// 0x80 are ASCII; a lone lead byte cannot be converted.
bool fromCp932(const std::string& narrow, std::wstring& wide) {
  wide.clear();
  for (size_t i = 0; i < narrow.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(narrow[i]);
    if (c < 0x80) {
      wide.push_back(c);
      continue;
    }
    if (i + 1 >= narrow.size()) return false;
    unsigned char t = static_cast<unsigned char>(narrow[++i]);
    if (c == 0x95 && t == 0x5C) wide.push_back(0x8868);
    else if (c == 0x83 && t == 0x5C) wide.push_back(0x30BD);
    else return false;
  }
  return true;
}

TEST(EmbeddedNames, DoubleByteNamesAreCheckedAsCharacters) {
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {
      {"lib\\\x95\x5C.jar", true},       // lib\表.jar: one directory level
      {"\x83\x5C\\\x95\x5C.jar", true},  // ソ\表.jar
      {"\x95\x5C", true},                // 表
      {"a\\b\\\x95\x5C.jar", false},     // still two levels
      {"lib\\\x95", false},              // a lone lead byte: no valid name
  };
  for (const auto& c : cases) EXPECT_EQ(isAcceptedEmbeddedName(c.name, fromCp932), c.accepted) << c.name;
  // Byte by byte the same names read as more levels than they have.
  EXPECT_FALSE(isAcceptedEmbeddedName("lib\\\x95\x5C.jar"));
}

}  // namespace
}  // namespace wendle

// The generator against hostile input: the launcher's name rule (one table
// for both), `inspect --extract` on crafted names, and TOML texts that reach
// faults of the TOML library.
#include <gtest/gtest.h>

#include <string>

#include "Config.h"
#include "GenTestSupport.h"
#include "Inspect.h"
#include "TomlGuard.h"
#include "support/EmbeddedNameCases.h"

namespace wendle::gen::test {
namespace {

namespace fs = std::filesystem;

TEST(GenNameRule, IsTheLaunchersRule) {
  for (const auto& c : wendle::test::kEmbeddedNameCases)
    EXPECT_EQ(embeddedNameProblem(c.name).empty(), c.accepted) << c.name;
}

class ExtractCrafted : public GenTest {};

TEST_F(ExtractCrafted, NamesThatLeaveTheTargetAreRefused) {
  const fs::path exe = dir_ / "crafted.exe";
  writeFile(exe, std::string(64, 'x'));
  for (const char* name : {"..\\..\\evil.txt", "..\\evil.txt", "\\evil.txt", "C:\\evil.txt", "lib\\aux.dll",
                           "a\\b\\evil.txt", "/tmp/evil.txt"}) {
    InspectedPayload p;
    p.files.push_back(InspectedFile{"ok.txt", 4, 0});
    p.files.push_back(InspectedFile{name, 4, 8});
    const fs::path out = dir_ / "x" / "y";
    std::string error;
    EXPECT_FALSE(extractPayload(exe.string(), p, out.string(), error)) << name;
    EXPECT_NE(error.find("refusing"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "evil.txt")) << name;
    EXPECT_FALSE(fs::exists(dir_ / "x" / "evil.txt")) << name;
    EXPECT_FALSE(fs::exists(out / "evil.txt")) << name;
    fs::remove_all(dir_ / "x");
  }
}

class RemainderOnly : public GenTest {};

// Without an embedded file the launcher extracts nothing and passes position 0.
TEST_F(RemainderOnly, NeedsAnEmbeddedFile) {
  writeFile(dir_ / "rest.bin", "REST");
  Diagnostic error;
  EXPECT_FALSE(build("[files]\nremainder = \"rest.bin\"\n", error));
  EXPECT_EQ(error.setting, "files.remainder");
  EXPECT_EQ(error.line, 2);
  writeFile(dir_ / "app.jar", "PK");
  EXPECT_TRUE(build("[files]\nremainder = \"rest.bin\"\n[[files.embed]]\nsource = \"app.jar\"\n", error))
      << error.format();
}

// Invalid text that reached a fault of the TOML library (an assertion, or
// undefined behaviour in its whitespace test) is a located parse error.
TEST(GenToml, InputsThatReachLibraryFaultsAreLocatedErrors) {
  struct Case {
    const char* text;
    int line, column;
  } cases[] = {
      {"[,", 1, 2},           {"[ ,]", 1, 3},          {"[[,", 1, 3},         {"\n\n[\t;]", 3, 3},
      {"a\xC2\xA7", 1, 2},    {"a=1\xC2\xA7", 1, 4},   {"[a]\xC2\xA7", 1, 4}, {"a=[\xC2\xA7]", 1, 4},
      {"a.\xC2\xA7=1", 1, 3}, {"\"a\"\xC2\xA7", 1, 4}, {"\"\"\"\"\\\xEF\xBB\xB7", 1, 6},
      {"0=00((((((((8(10\"U=1)000(\xCF\xBB(((%[\x9C" "01", 1, 31},
  };
  for (const auto& c : cases) {
    payload::Payload out;
    Diagnostic error;
    EXPECT_FALSE(parseConfiguration(c.text, "w.toml", "/nonexistent", out, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text << ": " << error.format();
    EXPECT_EQ(error.column, c.column) << c.text << ": " << error.format();
    EXPECT_FALSE(error.text.empty());
    EXPECT_EQ(error.setting, "") << "a TOML error, not a setting's: " << error.format();
  }
}

// Valid text with those characters in strings parses, and the strings keep them.
TEST(GenToml, CharactersTheLibraryCannotTestKeepTheirPlaceInStrings) {
  struct Case {
    const char* text;
    std::u16string description;
  } cases[] = {
      {"[service]\ndescription = \"\xD0\xA1\xD0\xBB\xD1\x83\xD0\xB6\xD0\xB1\xD0\xB0 \xC2\xA7\"\n",
       u"\u0421\u043B\u0443\u0436\u0431\u0430 \u00A7"},
      {"[service]\ndescription = \"\"\"a\\\n   \xD0\x96 \xE3\x80\x81\"\"\"\n", u"a\u0416 \u3001"},
      {"[service] # \xC2\xA7\ndescription = '\xEF\xBB\x89'\n", u"\uFEC9"},
      // A text that uses the first plane of stand-ins itself keeps it.
      {"[service]\ndescription = \"\xF3\xB0\x82\xA7\xC2\xA7\"\n", u"\xDB80\xDCA7\u00A7"},
  };
  for (const auto& c : cases) {
    payload::Payload out;
    Diagnostic error;
    ASSERT_TRUE(parseConfiguration(c.text, "w.toml", "/nonexistent", out, error)) << c.text << ": " << error.format();
    bool found = false;
    for (const auto& entry : out.messages)
      if (entry.second == c.description) found = true;
    EXPECT_TRUE(found) << c.text;
  }
}

TEST(GenToml, ValidTextPassesTheHeaderCheck) {
  const char* texts[] = {
      "a = \"[,\"\n",
      "# [,\n",
      "a = '''\n[,\n'''\n",
      "a = [\n[ [1] ],\n]\n",
      "[a.\"\xC2\xA7\"]\n",
      "[[b]]\n[ \"x\" ]\n[ 'y'.z ]\n",
      "a = { b = [ 1 ], c = 'x' }\n[t]\n",
      "\xEF\xBB\xBF" "[a]\n",
  };
  for (const char* t : texts) {
    TomlInputProblem problem;
    EXPECT_TRUE(checkTomlInput(t, problem)) << t << ": " << problem.text;
  }
}

}  // namespace
}  // namespace wendle::gen::test

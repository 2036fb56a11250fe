// The diagnose report's writer: the JSON form parses and holds exactly the
// facts written (every character escaped, so that any code page reads it),
// the text form holds the same facts as indented lines; and the two helpers
// that read the assembled options and a service's command line.
#include "launcher/Diagnosis.h"

#include <gtest/gtest.h>

#include "support/JsonValue.h"

namespace wendle {
namespace {

using test::JsonReader;
using test::JsonValue;

// One report, written in the form asked for.
std::wstring sampleReport(bool json, const std::wstring& odd, bool installed) {
  // json picks the form. The same sequence of calls writes either form, so the JSON and text tests
  // check the same facts.
  DiagnosisWriter w(json);
  w.field("executable", L"C:\\Program Files\\" + odd + L"\\app.exe");
  w.field("serviceName", L"My \"quoted\" service\twith a tab");
  // A list opens with beginList and closes with endList. Object items are bracketed by beginItem
  // and endItem, while plain text items use item.
  w.beginList("javaRuntimeCandidates");
  w.beginItem();
  w.field("path", L"C:\\old");
  w.field("refused", L"below the minimum 11");
  w.flag("chosen", false);
  w.endItem();
  w.beginItem();
  w.field("path", L"C:\\jdk");
  w.flag("chosen", true);
  w.endItem();
  w.endList();
  w.beginList("vmOptions");
  w.item(L"-Xrs");
  w.item(L"-Dname=" + odd);
  w.endList();
  // An empty list must still come out as an empty array in JSON and as a bare heading line in
  // text.
  w.beginList("failures");
  w.endList();
  if (installed) {
    w.beginObject("installedService");
    w.field("commandLine", L"\"C:\\other dir\\other.exe\"");
    w.flag("runsThisExecutable", false);
    w.endObject();
  } else {
    // none writes the field as JSON null, or as "none" in the text form.
    w.none("installedService");
  }
  w.flag("startWouldCreateTheVm", true);
  return w.finish();
}

// Characters outside ASCII, one outside the basic plane in this platform's wchar_t width.
std::wstring oddText() {
  unsigned long faceCode = 0x1F600;
  // With a 2-byte wchar_t the code point is written as its UTF-16 surrogate pair; with a 4-byte
  // wchar_t it is a single unit.
  std::wstring face = sizeof(wchar_t) == 2 ? std::wstring(L"\xD83D\xDE00") : std::wstring(1, static_cast<wchar_t>(faceCode));
  return L"\x65e5\x672c\x00e9" + face;
}

TEST(DiagnosisWriter, JsonParsesAndKeepsEveryFact) {
  // Both shapes of installedService are checked: null and a nested object.
  for (bool installed : {false, true}) {
    std::wstring wide = sampleReport(true, oddText(), installed);
    std::string json;
    // Every unit must be ASCII, so narrowing to char loses nothing. Any non-ASCII character in the
    // facts therefore has to arrive as an escape.
    for (wchar_t c : wide) {
      ASSERT_LT(static_cast<unsigned long>(c), 0x80ul);
      json += static_cast<char>(c);
    }
    std::optional<JsonValue> parsed = JsonReader::parse(json);
    // On failure the whole JSON text is printed.
    ASSERT_TRUE(parsed) << json;
    const JsonValue& v = *parsed;
    // The escaped non-ASCII text, surrogate pair included, must decode back to exactly the
    // characters written.
    EXPECT_EQ(v["executable"].text, L"C:\\Program Files\\" + oddText() + L"\\app.exe");
    EXPECT_EQ(v["serviceName"].text, L"My \"quoted\" service\twith a tab");
    ASSERT_EQ(v["javaRuntimeCandidates"].items.size(), 2u);
    EXPECT_EQ(v["javaRuntimeCandidates"][0]["refused"].text, L"below the minimum 11");
    EXPECT_FALSE(v["javaRuntimeCandidates"][0]["chosen"].boolean);
    EXPECT_TRUE(v["javaRuntimeCandidates"][1]["chosen"].boolean);
    EXPECT_EQ(v["vmOptions"][1].text, L"-Dname=" + oddText());
    // The empty list must parse as an array with no items, not as null or as a missing field.
    EXPECT_EQ(v["failures"].kind, JsonValue::Kind::Array);
    EXPECT_TRUE(v["failures"].items.empty());
    EXPECT_TRUE(v["startWouldCreateTheVm"].boolean);
    if (installed) {
      EXPECT_EQ(v["installedService"]["commandLine"].text, L"\"C:\\other dir\\other.exe\"");
      EXPECT_FALSE(v["installedService"]["runsThisExecutable"].boolean);
    } else {
      EXPECT_EQ(v["installedService"].kind, JsonValue::Kind::Null);
    }
  }
}

// camelCase field names become lower-case words and booleans become yes or no. List items start
// with "  - ", their further fields are indented four blanks, and fields of a nested object are
// indented two. The tab and quotes inside the service name are written as they are.
TEST(DiagnosisWriter, TextHasTheSameFactsAsIndentedLines) {
  EXPECT_EQ(sampleReport(false, L"x", true),
            L"executable: C:\\Program Files\\x\\app.exe\n"
            L"service name: My \"quoted\" service\twith a tab\n"
            L"java runtime candidates:\n"
            L"  - path: C:\\old\n"
            L"    refused: below the minimum 11\n"
            L"    chosen: no\n"
            L"  - path: C:\\jdk\n"
            L"    chosen: yes\n"
            L"vm options:\n"
            L"  - -Xrs\n"
            L"  - -Dname=x\n"
            L"failures:\n"
            L"installed service:\n"
            L"  command line: \"C:\\other dir\\other.exe\"\n"
            L"  runs this executable: no\n"
            L"start would create the vm: yes\n");
  // Without an installed service, the field is one line reading none.
  EXPECT_NE(sampleReport(false, L"x", false).find(L"\ninstalled service: none\n"), std::wstring::npos);
}

// Only the last -Djava.class.path option counts. Empty elements between or after semicolons are
// dropped, and an empty value gives no elements.
TEST(DiagnosisHelpers, ClassPathOfTheAssembledOptions) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> elements;
  } cases[] = {
      {{"-Xrs"}, {}},
      {{"-Djava.class.path=a.jar;;b dir\\c.jar;"}, {"a.jar", "b dir\\c.jar"}},
      {{"-Djava.class.path=old.jar", "-Xmx1g", "-Djava.class.path=new.jar"}, {"new.jar"}},
      {{"-Djava.class.path="}, {}},
      // A double-byte character whose second byte is a backslash stays whole.
      {{"-Djava.class.path=C:\\\x95\x5c\\a.jar;b.jar"}, {"C:\\\x95\x5c\\a.jar", "b.jar"}},
  };
  for (const Case& c : cases) EXPECT_EQ(classPathElements(c.options), c.elements);
}

// A quoted line gives the text inside the quotes, and an unterminated quote runs to the end. An
// unquoted line stops at the first blank, and an empty line gives empty text.
TEST(DiagnosisHelpers, ExecutableOfAServiceCommandLine) {
  struct Case {
    const char* line;
    const char* executable;
  } cases[] = {
      {"\"C:\\Program Files\\App\\app.exe\" -x", "C:\\Program Files\\App\\app.exe"},
      {"C:\\PROGRA~1\\App\\app.exe", "C:\\PROGRA~1\\App\\app.exe"},
      {"C:\\App\\app.exe /arg", "C:\\App\\app.exe"},
      {"\"C:\\unterminated", "C:\\unterminated"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(commandLineExecutable(c.line), c.executable) << c.line;
}

}  // namespace
}  // namespace wendle

// The shared text rules of the base room: the program path quoting that both
// the service's registered command line and the version probe's command line
// use, and the prefix test.
#include <gtest/gtest.h>

#include <string>

#include "base/Text.h"

namespace wendle {
namespace {

TEST(QuotedProgramPath, QuotesOnlyAPathWithABlank) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\jre\\bin\\java.exe", "C:\\jre\\bin\\java.exe"},
      {"C:\\Program Files\\app\\app.exe", "\"C:\\Program Files\\app\\app.exe\""},
      {"C:\\PROGRA~1\\jre\\bin\\java.exe", "C:\\PROGRA~1\\jre\\bin\\java.exe"},
      {" ", "\" \""},
      {"", ""},
      // A tab is no blank for this rule: only code 32 makes Windows split a path.
      {"C:\\a\tb.exe", "C:\\a\tb.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(quotedProgramPath(c.path), c.expected) << c.path;
}

TEST(StartsWith, ComparesUnitByUnitAndCaseSensitively) {
  EXPECT_TRUE(startsWith(std::string("-Dsun.locale.formatasdefault=true"), "-Dsun.locale.formatasdefault="));
  EXPECT_FALSE(startsWith(std::wstring(L"-dsun.locale.formatasdefault=true"), L"-Dsun.locale.formatasdefault="));
  EXPECT_FALSE(startsWith(std::wstring(L"-J"), L"-Jx"));  // prefix longer than the text
  EXPECT_TRUE(startsWith(std::string("anything"), ""));
}

}  // namespace
}  // namespace wendle

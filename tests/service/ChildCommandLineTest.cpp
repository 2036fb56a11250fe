#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CommandLine.h"
#include "service/ChildCommandLine.h"

namespace wendle {
namespace {

ArgumentVector split(const std::wstring& text) {
  ArgumentVector args;
  splitCommandLine(text, args);
  return args;
}

struct LineCase {
  const wchar_t* exePath;
  const wchar_t* hostLine;
  const wchar_t* name;
  std::vector<std::wstring> parameters;
  const wchar_t* expected;
};

class ChildLines : public ::testing::TestWithParam<LineCase> {};

// The line as built, and as the child splits it again: path, name, host
// arguments, start parameters, marker.
TEST_P(ChildLines, BuiltAndSplitBack) {
  const LineCase& c = GetParam();
  ArgumentVector host = split(c.hostLine);
  std::wstring line, refused;
  ASSERT_TRUE(childCommandLine(c.exePath, host, c.name, c.parameters, line, refused)) << refused;
  EXPECT_EQ(line, c.expected);

  std::vector<std::wstring> expected = {c.exePath, c.name};
  for (size_t i = 1; i < host.size(); ++i) expected.push_back(host[i]);
  for (const auto& p : c.parameters) expected.push_back(p);
  expected.push_back(L"__sdx_restart");
  EXPECT_EQ(split(line).items(), expected);
}

// The path comes from the executable itself, not from how the host was
// started; quote characters in the name, the path or a parameter, and empty
// parameters, keep their place.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChildLines,
    ::testing::Values(
        LineCase{L"C:\\svc\\app.exe", L"C:\\svc\\app.exe", L"Svc", {}, L"C:\\svc\\app.exe Svc __sdx_restart"},
        LineCase{L"C:\\Program Files\\app.exe", L"\"C:\\Program Files\\app.exe\"",
                 L"My Service",
                 {L"a b", L"c"},
                 L"\"C:\\Program Files\\app.exe\" \"My Service\" \"a b\" c __sdx_restart"},
        LineCase{L"C:\\svc\\app.exe", L"C:\\svc\\app.exe -x \"y z\"", L"Svc", {L"p"},
                 L"C:\\svc\\app.exe Svc -x \"y z\" p __sdx_restart"},
        LineCase{L"C:\\svc\\app.exe", L"app", L"Bob's Svc", {}, L"C:\\svc\\app.exe \"Bob's Svc\" __sdx_restart"},
        LineCase{L"C:\\svc\\app.exe", L"app", L"Bob'sSvc", {}, L"C:\\svc\\app.exe \"Bob'sSvc\" __sdx_restart"},
        LineCase{L"C:\\apps\\o'brien\\app.exe", L"C:\\apps\\o'brien\\app.exe", L"Svc", {},
                 L"\"C:\\apps\\o'brien\\app.exe\" Svc __sdx_restart"},
        LineCase{L"C:\\svc\\app.exe", L"app", L"Svc", {L"it's", L"a\"b", L"", L"x", L"\"", L"'"},
                 L"C:\\svc\\app.exe Svc \"it's\" 'a\"b' \"\" x '\"' \"'\" __sdx_restart"},
        LineCase{L"C:\\svc\\app.exe", L"app 'host arg' \"\"", L"Svc", {L"say \"hi\""},
                 L"C:\\svc\\app.exe Svc \"host arg\" \"\" 'say \"hi\"' __sdx_restart"}));

// A text holding both quote kinds has no form the child's split gives back:
// the line is refused and names it, wherever it stands.
TEST(ChildCommandLine, BothQuoteKindsAreRefused) {
  const std::wstring both = L"it's \"x\"";
  struct Case {
    std::wstring exePath, hostLine, name;
    std::vector<std::wstring> parameters;
  } cases[] = {{L"C:\\a.exe", L"a", both, {}},
               {L"C:\\a.exe", L"a", L"Svc", {L"ok", both, L"later"}}};
  for (const Case& c : cases) {
    std::wstring line = L"stale", refused;
    EXPECT_FALSE(childCommandLine(c.exePath, split(c.hostLine), c.name, c.parameters, line, refused))
        << std::string(line.begin(), line.end());
    EXPECT_TRUE(line.empty());
    EXPECT_NE(refused.find(L'\''), std::wstring::npos);
    EXPECT_NE(refused.find(L'"'), std::wstring::npos);
  }
}

// Every text of up to four characters from blank, both quotes and a letter,
// between two neighbours: the child's split gives the list back exactly, or
// the text holds both quote kinds and the line is refused.
TEST(ChildCommandLine, EveryShortTextRoundTripsOrIsRefused) {
  const wchar_t alphabet[] = {L'a', L' ', L'"', L'\''};
  std::vector<std::wstring> texts = {L""};
  for (size_t begin = 0, length = 0; length < 4; ++length) {
    size_t end = texts.size();
    for (size_t i = begin; i < end; ++i)
      for (wchar_t c : alphabet) texts.push_back(texts[i] + c);
    begin = end;
  }
  for (const std::wstring& text : texts) {
    for (const std::vector<std::wstring>& parameters :
         {std::vector<std::wstring>{text}, std::vector<std::wstring>{L"", text, L"z"},
          std::vector<std::wstring>{text, text}}) {
      std::wstring line, refused;
      bool both = text.find(L'"') != std::wstring::npos && text.find(L'\'') != std::wstring::npos;
      ASSERT_EQ(childCommandLine(L"C:\\a.exe", split(L"a"), text, parameters, line, refused), !both)
          << "[" << std::string(text.begin(), text.end()) << "]";
      if (both) {
        EXPECT_EQ(refused, text);
        continue;
      }
      std::vector<std::wstring> expected = {L"C:\\a.exe", text};
      expected.insert(expected.end(), parameters.begin(), parameters.end());
      expected.push_back(L"__sdx_restart");
      ASSERT_EQ(split(line).items(), expected) << "[" << std::string(line.begin(), line.end()) << "]";
    }
  }
}

TEST(ChildCommandLine, LimitCountsTheTerminator) {
  EXPECT_TRUE(childCommandLineFits(std::wstring(11999, L'a')));
  EXPECT_FALSE(childCommandLineFits(std::wstring(12000, L'a')));
}

TEST(ChildCommandLine, LongStartParametersOverrunTheLimit) {
  std::wstring line, refused;
  ASSERT_TRUE(childCommandLine(L"C:\\svc\\app.exe", split(L"app"), L"Svc",
                               {std::wstring(5999, L'p'), std::wstring(5999, L'q')}, line, refused));
  EXPECT_FALSE(childCommandLineFits(line));
  EXPECT_EQ(line.size(), 14u + 4 + 2 * 6000 + 14);
}

struct NameCase {
  const char* argument;
  std::string expected;
};

TEST(ChildCommandLine, HostServiceName) {
  std::string longest(5999, 'n'), tooLong(6000, 'n');
  NameCase cases[] = {{"Svc", "Svc"},       {"With Blank", "With Blank"}, {"", "unknown"},
                      {nullptr, "unknown"}, {longest.c_str(), longest},   {tooLong.c_str(), "unknown"}};
  for (const NameCase& c : cases) EXPECT_EQ(hostServiceName(c.argument), c.expected);
}

}  // namespace
}  // namespace wendle

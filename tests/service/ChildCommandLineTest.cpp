#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/CommandLine.h"
#include "service/ChildCommandLine.h"

namespace wendle {
namespace {

ArgumentVector split(const std::wstring& text) {
  ArgumentVector args;
  splitCommandLine(text, args);
  return args;
}

struct LineCase {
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
  std::wstring line = childCommandLine(host, c.name, c.parameters);
  EXPECT_EQ(line, c.expected);

  std::vector<std::wstring> expected = {host[0], c.name};
  for (size_t i = 1; i < host.size(); ++i) expected.push_back(host[i]);
  for (const auto& p : c.parameters) expected.push_back(p);
  expected.push_back(L"__sdx_restart");
  EXPECT_EQ(split(line).items(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChildLines,
    ::testing::Values(
        LineCase{L"C:\\svc\\app.exe", L"Svc", {}, L"C:\\svc\\app.exe Svc __sdx_restart"},
        LineCase{L"\"C:\\Program Files\\app.exe\"",
                 L"My Service",
                 {L"a b", L"c"},
                 L"\"C:\\Program Files\\app.exe\" \"My Service\" \"a b\" c __sdx_restart"},
        LineCase{L"C:\\svc\\app.exe -x \"y z\"", L"Svc", {L"p"}, L"C:\\svc\\app.exe Svc -x \"y z\" p __sdx_restart"}));

TEST(ChildCommandLine, LimitCountsTheTerminator) {
  EXPECT_TRUE(childCommandLineFits(std::wstring(11999, L'a')));
  EXPECT_FALSE(childCommandLineFits(std::wstring(12000, L'a')));
}

TEST(ChildCommandLine, LongStartParametersOverrunTheLimit) {
  ArgumentVector host = split(L"C:\\svc\\app.exe");
  std::wstring line = childCommandLine(host, L"Svc", {std::wstring(5999, L'p'), std::wstring(5999, L'q')});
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

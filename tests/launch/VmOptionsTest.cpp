// The option-line grammar and options files: directives, trimming, comments,
// includes (relative bases, position, cycles), long lines, the default file.
#include <gtest/gtest.h>

#include "launch/FakeLaunchSystem.h"
#include "support/LogCapture.h"
#include "windows/VmOptions.h"

namespace wendle {
namespace {

using test::FakeLaunchSystem;
using Strings = std::vector<std::string>;

// Each read stores the content in the fake, opens it and passes the path as the including file.
// Relative includes are therefore resolved from C:\conf\.
class OptionsFile : public ::testing::Test {
 protected:
  // Reads content as the file C:\conf\a.vmoptions.
  void read(const std::string& content, const std::wstring& path = L"C:\\conf\\a.vmoptions") {
    system.files[path] = content;
    // The test expects readOptionsFile to close the handle it is given, as the openFiles checks
    // below rely on.
    readOptionsFile(system, path.c_str(), system.openOptionsFile(path), options, overrides);
  }
  test::LogCapture log;
  FakeLaunchSystem system;
  VmOptionList options;
  ClassPathOverrides overrides;
};

struct FileCase {
  const char* name;
  std::string content;
  Strings options;
};

TEST_F(OptionsFile, LinesBecomeOptions) {
  const FileCase cases[] = {
      {"comment, blanks, empty line", "# heap\n   -Xmx256m   \n\n-Dapp.mode=service\n", {"-Xmx256m", "-Dapp.mode=service"}},
      {"blank inside is part of the option", "-Dpath=C:\\data dir\n", {"-Dpath=C:\\data dir"}},
      {"tab is not trimmed", "\t-Xss1m\n", {"\t-Xss1m"}},
      {"UTF-8 mark dropped, lines read as UTF-8", "\xEF\xBB\xBF-Xmx1g\n-Dn=caf\xC3\xA9\n", {"-Xmx1g", "-Dn=caf\xE9"}},
      {"the mark only at the start", "-Xmx1g\n\xEF\xBB\xBF-Dn=caf\xC3\xA9\n",
       {"-Xmx1g", "\xEF\xBB\xBF-Dn=caf\xC3\xA9"}},
      {"CR LF line ends", "-Da=1\r\n-Db=2\r\n", {"-Da=1", "-Db=2"}},
      {"comment only at the start", "  # indented comment\n-Dx=a#b\n", {"-Dx=a#b"}},
      {"last line without line feed", "-Da=1\n-Db=2", {"-Da=1", "-Db=2"}},
      {"misspelled directives are options", "-classpath/x foo.jar\n-include-options\n",
       {"-classpath/x foo.jar", "-include-options"}},
      {"variables expanded", "-Dhome=%WENDLE_EXEDIR%\n", {"-Dhome=C:\\app\\"}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The options are reset for each case, since read appends to the shared list.
    options = {};
    read(c.content);
    EXPECT_EQ(options.options, c.options);
  }
  // Every case's file must be closed again after reading.
  EXPECT_EQ(system.openFiles, 0);
}

struct DirectiveCase {
  const char* name;
  std::string content;
  // nullopt means no directive of that kind was seen.
  std::optional<std::string> replacement, prepended, appended;
};

TEST_F(OptionsFile, ClassPathDirectives) {
  const DirectiveCase cases[] = {
      {"each kind", "-classpath r.jar\n-classpath/p p.jar\n-classpath/a a.jar\n", "r.jar", "p.jar", "a.jar"},
      {"a later directive replaces", "-classpath a.jar\n-classpath b.jar\n", "b.jar", std::nullopt, std::nullopt},
      {"only the first blank belongs to the directive", "-classpath  a.jar\n", " a.jar", std::nullopt, std::nullopt},
      {"values are not split or checked", "-classpath/a x;;y\n", std::nullopt, std::nullopt, "x;;y"},
  };
  for (const DirectiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    options = {};
    overrides = {};
    read(c.content);
    // Directives never add to the option list.
    EXPECT_TRUE(options.options.empty());
    EXPECT_EQ(overrides.replacement, c.replacement);
    EXPECT_EQ(overrides.prepended, c.prepended);
    EXPECT_EQ(overrides.appended, c.appended);
  }
}

TEST_F(OptionsFile, IncludedOptionsSitAtTheIncludeLine) {
  system.files[L"C:\\conf\\common.vmoptions"] = "-Dc=1\n-Dc=2\n";
  read("-Da=1\n-include-options common.vmoptions\n-Db=1\n");
  // The included file's two lines land between -Da=1 and -Db=1, in their own order.
  EXPECT_EQ(options.options, (Strings{"-Da=1", "-Dc=1", "-Dc=2", "-Db=1"}));
  EXPECT_TRUE(log.contains(L"adding vmoptions 2"));
}

TEST_F(OptionsFile, RelativeIncludesFollowTheIncludingFile) {
  system.files[L"C:\\conf\\sub\\b.vmoptions"] = "-include-options c.vmoptions\n";
  system.files[L"C:\\conf\\sub\\c.vmoptions"] = "-Dfrom=sub\n";
  system.files[L"C:\\app\\c.vmoptions"] = "-Dfrom=app\n";
  read("-include-options sub\\b.vmoptions\n");
  EXPECT_EQ(options.options, (Strings{"-Dfrom=sub"}));

  // From the settings or the command line: the launcher directory.
  options = {};
  // With no including file, the fake resolves against the module path C:\app\myservice.exe.
  processOptionLine(system, nullptr, L"-include-options c.vmoptions", options, overrides);
  EXPECT_EQ(options.options, (Strings{"-Dfrom=app"}));
}

TEST_F(OptionsFile, AbsoluteAndMissingIncludes) {
  system.files[L"D:\\shared\\x.vmoptions"] = "-Dx=1\n";
  read("-include-options D:\\shared\\x.vmoptions\n-include-options missing.vmoptions\n-Dy=1\n");
  EXPECT_EQ(options.options, (Strings{"-Dx=1", "-Dy=1"}));
  // A missing include is logged with its null handle, its resolved path and its name as written,
  // and reading goes on with -Dy=1.
  EXPECT_TRUE(log.contains(L"adding vmoptions from (0000000000000000) <C:\\conf\\missing.vmoptions> (missing.vmoptions)"));
}

TEST_F(OptionsFile, IncludeCycleStopsWithALogLine) {
  // a includes b, b includes a: every level adds its option until the depth limit.
  system.files[L"C:\\conf\\b.vmoptions"] = "-Db\n-include-options a.vmoptions\n";
  // Each level of a → b → a adds one option, so the list holds exactly kMaxIncludeDepth entries,
  // alternating -Da and -Db.
  read("-Da\n-include-options b.vmoptions\n");
  ASSERT_EQ(options.options.size(), static_cast<size_t>(kMaxIncludeDepth));
  EXPECT_EQ(options.options[0], "-Da");
  EXPECT_EQ(options.options[1], "-Db");
  EXPECT_EQ(system.openFiles, 0);
  bool logged = false;
  for (const auto& l : log.lines)
    logged = logged || l.find(L"ERROR: vmoptions includes nested deeper than 32, not read: C:\\conf\\") == 0;
  EXPECT_TRUE(logged);
}

// Two files that include each other twice would open 2^32 files before the
// depth limit; the include budget of each include line ends it.
TEST_F(OptionsFile, RepeatedIncludesStopAtTheBudget) {
  system.files[L"C:\\conf\\b.vmoptions"] = "-include-options a.vmoptions\n-include-options a.vmoptions\n";
  // The fake records every open attempt in opened, so the bound counts each file tried and not
  // only those found.
  read("-Da\n-include-options b.vmoptions\n-include-options b.vmoptions\n");
  // The file itself, then at most the budget for each of its two include lines.
  EXPECT_LE(system.opened.size(), static_cast<size_t>(1 + 2 * kMaxIncludedFiles));
  EXPECT_EQ(system.openFiles, 0);
  bool logged = false;
  for (const auto& l : log.lines) logged = logged || l.find(L"ERROR: vmoptions includes more than 1000 files") == 0;
  EXPECT_TRUE(logged);
}

TEST_F(OptionsFile, SelfIncludeStops) {
  // a.vmoptions includes itself through its relative name, so -Dself repeats once per level up to
  // the depth limit.
  read("-Dself\n-include-options a.vmoptions\n");
  EXPECT_EQ(options.options.size(), static_cast<size_t>(kMaxIncludeDepth));
  EXPECT_EQ(system.openFiles, 0);
}

TEST_F(OptionsFile, LongLinesAreReadInPieces) {
  // The 7007-character line exceeds one read piece. Each piece of kOptionBufferSize - 1 bytes
  // becomes its own option, so the line yields two options before -Dnext=1.
  std::string longOption = "-Dlong=" + std::string(7000, 'x');
  read(longOption + "\n-Dnext=1\n");
  ASSERT_EQ(options.options.size(), 3u);
  EXPECT_EQ(options.options[0], longOption.substr(0, kOptionBufferSize - 1));
  EXPECT_EQ(options.options[1], longOption.substr(kOptionBufferSize - 1));
  EXPECT_EQ(options.options[2], "-Dnext=1");
}

TEST_F(OptionsFile, ExpansionPastTheBufferIsCutAndLogged) {
  system.setEnv("BIG", std::string(5000, 'b'));
  // Two expansions of 5000 characters overflow the buffer. The option is cut to kOptionBufferSize
  // - 1 bytes, keeping its start, and an ERROR line is logged.
  read("-Dbig=${BIG}${BIG}\n");
  ASSERT_EQ(options.options.size(), 1u);
  EXPECT_EQ(options.options[0].size(), kOptionBufferSize - 1);
  EXPECT_EQ(options.options[0].compare(0, 6, "-Dbig="), 0);
  bool logged = false;
  for (const auto& l : log.lines) logged = logged || l.find(L"ERROR: ") == 0;
  EXPECT_TRUE(logged);
}

TEST_F(OptionsFile, OptionWithoutNarrowFormIsLeftOutAndLogged) {
  // The fake's Latin-1 code page has no byte for U+4E2D, so that option is dropped, while é
  // becomes the single byte 0xE9.
  processOptionLine(system, nullptr, L"-Dname=\u4e2d", options, overrides);
  processOptionLine(system, nullptr, L"-Dok=\u00e9", options, overrides);
  EXPECT_EQ(options.options, (Strings{"-Dok=\xe9"}));
  EXPECT_FALSE(log.lines.empty());
}

// A line without a wide form is left out whole, never taken as an empty option.
TEST_F(OptionsFile, LineWithoutWideFormIsLeftOutAndLogged) {
  // Any line holding 0xFF now fails wide conversion, so -Dbad is dropped and the lines around it
  // stay.
  system.unconvertibleByte = '\xff';
  read("-Da=1\n-Dbad=\xff\n-Db=2\n");
  EXPECT_EQ(options.options, (Strings{"-Da=1", "-Db=2"}));
  bool logged = false;
  for (const auto& l : log.lines) logged = logged || l.find(L"ERROR: vm option line not convertible") == 0;
  EXPECT_TRUE(logged);
}

// A code page that takes best fits: "é" comes out as "e", which reads back as
// another character.
class BestFitSystem : public FakeLaunchSystem {
 public:
  // The conversion succeeds, so only a read-back comparison can reveal that é was changed to e.
  bool toNarrow(const std::wstring& text, std::string& out) override {
    std::wstring fitted = text;
    for (wchar_t& c : fitted)
      if (c == L'\u00e9') c = L'e';
    return FakeLaunchSystem::toNarrow(fitted, out);
  }
};

// In a file with the UTF-8 mark, a line that is no UTF-8 or holds a character
// the code page has no exact form for is left out, with an error naming the
// file (the including file, else the name given) and the line; the rest stays.
TEST_F(OptionsFile, Utf8LinesTheCodePageCannotHoldAreLeftOut) {
  struct Case {
    const char* name;
    std::string content;
    Strings options;
    std::vector<int> refusedLines;
  } cases[] = {
      {"outside the code page", "\xEF\xBB\xBF-Da=1\n-Dcjk=\xE4\xB8\xAD\n-Db=2\n", {"-Da=1", "-Db=2"}, {2}},
      {"only a best fit", "\xEF\xBB\xBF-Dn=caf\xC3\xA9\r\n-Db=2\r\n", {"-Db=2"}, {1}},
      {"not UTF-8", "\xEF\xBB\xBF-Dx=\xE9\n#\xFF comment\n\n-Dovl=\xC0\xAF\n-Dok\n", {"-Dok"}, {1, 4}},
      {"exact characters", "\xEF\xBB\xBF-Dx=\xC3\xBC\xC3\x9F\n", {"-Dx=\xFC\xDF"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BestFitSystem fit;
    VmOptionList got;
    log.lines.clear();
    const std::wstring path = L"C:\\conf\\a.vmoptions";
    fit.files[path] = c.content;
    // With no including file, the name passed last is the one the errors use.
    readOptionsFile(fit, nullptr, fit.openOptionsFile(path), got, overrides, path.c_str());
    EXPECT_EQ(got.options, c.options);
    std::vector<std::wstring> errors;
    for (const auto& l : log.lines)
      if (l.rfind(L"ERROR: ", 0) == 0) errors.push_back(l);
    ASSERT_EQ(errors.size(), c.refusedLines.size());
    for (size_t i = 0; i < errors.size(); ++i)
      EXPECT_EQ(errors[i].rfind(L"ERROR: C:\\conf\\a.vmoptions line " + std::to_wstring(c.refusedLines[i]) + L": ", 0),
                0u)
          << std::string(errors[i].begin(), errors[i].end());
  }
}

TEST_F(OptionsFile, Utf8MarkInAnIncludedFileNamesThatFile) {
  // The mark in the included file governs that file alone. Its second line is refused under its
  // own name and numbering, while -Dfirst and -Dlast from the plain outer file stay.
  system.files[L"C:\\conf\\inc.vmoptions"] = "\xEF\xBB\xBF-Dinc=\xC3\xBC\n-Dcjk=\xE4\xB8\xAD\n";
  read("-Dfirst\n-include-options inc.vmoptions\n-Dlast\n");
  EXPECT_EQ(options.options, (Strings{"-Dfirst", "-Dinc=\xFC", "-Dlast"}));
  bool named = false;
  for (const auto& l : log.lines) named = named || l.rfind(L"ERROR: C:\\conf\\inc.vmoptions line 2: ", 0) == 0;
  EXPECT_TRUE(named);
}

TEST_F(OptionsFile, NullFileAddsNothing) {
  // A null handle, as from a failed open, leaves the list empty.
  readOptionsFile(system, nullptr, nullptr, options, overrides);
  EXPECT_TRUE(options.options.empty());
}

struct DefaultFileCase {
  const char* name;
  std::vector<std::wstring> present;
  const wchar_t* moduleFileName;
  std::wstring expected;  // empty: none opens
};

TEST(DefaultOptionsFile, NameChoice) {
  // The module path without .exe is tried first, then the module path with it. Next come the same
  // two forms of the module file name, so MYSERV~1.EXE gives MYSERV~1.vmoptions.
  const DefaultFileCase cases[] = {
      {"name without .exe first", {L"C:\\app\\myservice.vmoptions", L"C:\\app\\myservice.exe.vmoptions"},
       L"C:\\app\\myservice.exe", L"C:\\app\\myservice.vmoptions"},
      {"then the name with .exe", {L"C:\\app\\myservice.exe.vmoptions"}, L"C:\\app\\myservice.exe",
       L"C:\\app\\myservice.exe.vmoptions"},
      {"then the module file name's forms", {L"C:\\APP~1\\MYSERV~1.vmoptions"}, L"C:\\APP~1\\MYSERV~1.EXE",
       L"C:\\APP~1\\MYSERV~1.vmoptions"},
      {"none", {}, L"C:\\app\\myservice.exe", L""},
  };
  for (const DefaultFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    FakeLaunchSystem system;
    system.moduleFileName = c.moduleFileName;
    // Each file's only option names its own path, so reading it shows which candidate was opened.
    for (const auto& p : c.present) system.files[p] = "-Dp=" + std::string(p.begin(), p.end()) + "\n";
    std::wstring opened;
    // opened receives the chosen path, and stays empty when no candidate exists.
    void* file = openDefaultOptionsFile(system, &opened);
    EXPECT_EQ(opened, c.expected);
    if (c.expected.empty()) {
      EXPECT_EQ(file, nullptr);
      continue;
    }
    ASSERT_NE(file, nullptr);
    VmOptionList options;
    ClassPathOverrides overrides;
    readOptionsFile(system, nullptr, file, options, overrides);
    EXPECT_EQ(options.options, (Strings{"-Dp=" + std::string(c.expected.begin(), c.expected.end())}));
  }
}

}  // namespace
}  // namespace wendle

// Invalid configurations: a located error naming the setting, and no output file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GenTestSupport.h"

namespace wendle::gen::test {
namespace {

namespace fs = std::filesystem;

// One invalid configuration and the diagnostic it must produce: a 1-based line and column, the
// dotted setting path, and a fragment that only has to appear somewhere in the message text. The
// setting is empty for a plain TOML syntax error, as in the last case.
struct ErrorCase {
  const char* toml;
  int line;
  int column;
  const char* setting;
  const char* text;  // part of the message
};

// Printing the TOML text lets gtest show which case failed; otherwise the parameter would be
// printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.toml; }

// Columns point at the fault itself. An unknown key is at column 1 of its line, and a wrong value
// is at its first character, so "name = 5" gives column 8. A misspelled table name starts after
// its '[', so "[sevice]" gives column 2.
const ErrorCase kErrorCases[] = {
    // unknown settings, at every level
    {"[service]\nname = \"a\"\nnmae = \"b\"", 3, 1, "service.nmae", "unknown setting"},
    {"[sevice]\nname = \"a\"", 1, 2, "sevice", "unknown setting"},
    {"[[class_path]]\ntype = \"archive\"\npath = \"a.jar\"\nreqired = true", 4, 1, "class_path[0].reqired",
     "unknown setting"},
    {"[messages]\nno_jmv = \"x\"", 2, 1, "messages.no_jmv", "unknown setting"},
    {"[messages]\nservice_description = \"x\"", 2, 1, "messages.service_description", "service.description"},
    {"[[locale]]\nprefix = \"de\"\nerorr_caption = \"x\"", 3, 1, "locale[0].erorr_caption", "unknown setting"},
    {"[[vm.version_options]]\nversion = \"1.8\"\noption = \"-Xa\"", 3, 1, "vm.version_options[0].option",
     "unknown setting"},
    // wrong types
    {"[service]\nname = 5", 2, 8, "service.name", "expected a string, found an integer"},
    {"[output]\nappend = \"yes\"", 2, 10, "output.append", "expected a boolean, found a string"},
    {"[splash]\nfirst_1 = 1.5", 2, 11, "splash.first_1", "expected an integer"},
    {"[splash]\nfirst_1 = 3000000000", 2, 11, "splash.first_1", "32-bit"},
    {"[service]\ndependencies = \"Tcpip\"", 2, 16, "service.dependencies", "expected an array of strings"},
    {"[java]\nlocation = \"Ajre\"", 2, 12, "java.location", "expected an array of tables"},
    {"[[class_path]]\ntype = \"jar\"\npath = \"a.jar\"", 2, 8, "class_path[0].type", "unknown type \"jar\""},
    {"[[class_path]]\ntype = \"archive\"\nvariable = \"X\"", 3, 12, "class_path[0].variable", "not used by type"},
    {"[[java.location]]\ntype = \"registry\"\npath = \"x\"", 3, 8, "java.location[0].path", "not used by type"},
    {"[launcher]\nkind = \"daemon\"", 2, 8, "launcher.kind", "unknown kind"},
    {"service = 1", 1, 11, "service", "expected a table"},
    // values the launcher would split or cut
    {"[[class_path]]\ntype = \"archive\"\npath = \"a.jar;b.jar\"", 3, 8, "class_path[0].path", "';'"},
    {"[service]\ndependencies = [\"a,b\"]", 2, 17, "service.dependencies[0]", "','"},
    {"[java]\npreferred_variant = \"" /* 200 characters: one too many */
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"",
     2, 21, "java.preferred_variant", "at most 199"},
    {"[service]\nname = \"\xE2\x82\xAC\"", 2, 8, "service.name", "U+20AC"},
    {"[application]\narguments = [\"a'\\\"b\"]", 2, 14, "application.arguments[0]", "both kinds of quote"},
    // two settings for one key
    {"[service]\nname = \"a\"\n[raw.settings]\n101 = \"b\"", 4, 7, "raw.settings.101", "service.name writes already"},
    {"[raw.settings]\n2002 = \"1\"", 2, 1, "raw.settings.2002", "files.embed"},
    {"[raw.settings]\nabc = \"1\"", 2, 1, "raw.settings.abc", "decimal number"},
    // syntax
    {"[service\nname = \"a\"", 1, 9, "", "expected ']'"},
};

// Combines GenTest's per-test directory and stub with one ErrorCase per instantiation.
class ConfigErrors : public GenTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ConfigErrors, AreLocatedAndLeaveNoOutput) {
  const ErrorCase& c = GetParam();
  Diagnostic error;
  // build writes c.toml to wendle.toml in dir_ and must fail, filling error.
  EXPECT_FALSE(build(c.toml, error));
  // The builder is given the path in this string form, so the diagnostic must name the file the
  // same way.
  EXPECT_EQ(error.file, (dir_ / "wendle.toml").string());
  // Streaming format() makes a mismatch show the whole diagnostic, not only the differing field.
  EXPECT_EQ(error.line, c.line) << error.format();
  EXPECT_EQ(error.column, c.column) << error.format();
  EXPECT_EQ(error.setting, c.setting) << error.format();
  EXPECT_NE(error.text.find(c.text), std::string::npos) << error.format();
  // Neither the output nor its ".tmp" name may exist, so a failed build leaves nothing behind, not
  // even a partial file.
  EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
  EXPECT_FALSE(fs::exists(dir_ / "out.exe.tmp"));
}

// Builds a gtest-legal name by putting the index first, which keeps names unique when two cases
// share a setting. Every other byte that is not a letter or digit becomes '_'. For example, index
// 2 and "class_path[0].reqired" give "2_class_path_0__reqired".
std::string caseName(const std::string& setting, size_t index) {
  std::string name = std::to_string(index) + "_" + setting;
  for (char& c : name) {
    // The cast is needed because isalnum is undefined for negative values, which bytes above 0x7F
    // become where char is signed.
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                           // The syntax case has an empty setting, so it is named "syntax"
                           // instead; at index 26 that gives "26_syntax".
                           return caseName(info.param.setting[0] ? info.param.setting : "syntax", info.index);
                         });

// Names the launcher refuses to extract are refused before anything is built.
class RefusedNames : public GenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedNames, AreErrorsAtTheName) {
  // The source exists, so the name is the only thing that can be refused.
  writeFile(dir_ / "a.txt", "a");
  Diagnostic error;
  std::string toml = std::string("[[files.embed]]\nsource = \"a.txt\"\nname = '") + GetParam() + "'\n";
  EXPECT_FALSE(build(toml, error));
  EXPECT_EQ(error.line, 3) << error.format();
  EXPECT_EQ(error.column, 8) << error.format();
  EXPECT_EQ(error.setting, "files.embed[0].name");
  EXPECT_NE(error.text.find("refuses"), std::string::npos) << error.format();
  EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
}

// Covers an empty name, rooted, absolute and drive-relative paths, a ".." component, two directory
// levels, a trailing or doubled separator, ';' and '?'. Test names come out as "0_name", "1_name"
// and so on.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedNames,
                         ::testing::Values("", "\\abs.txt", "/abs.txt", "C:\\x.txt", "c:x.txt", "..\\x.txt",
                                           "lib/../x.txt", "a/b/c.txt", "a\\b\\c.txt", "lib\\", "a;b.txt",
                                           "lib//a.txt", "x?.txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return caseName("name", info.index); });

// An empty result means the name is accepted; a single directory level passes with either
// separator.
TEST(EmbeddedNames, OneDirectoryLevelIsAccepted) {
  EXPECT_EQ(embeddedNameProblem("a.jar"), "");
  EXPECT_EQ(embeddedNameProblem("lib\\a.dll"), "");
  EXPECT_EQ(embeddedNameProblem("lib/a.dll"), "");
  EXPECT_EQ(embeddedNameProblem("..a.jar"), "");  // ".." only as a whole component
}

class MissingFiles : public GenTest {};

// Column 10 is the opening quote after "source = ", and the message must name the missing file.
TEST_F(MissingFiles, EmbeddedSourceIsLocated) {
  Diagnostic error;
  EXPECT_FALSE(build("[[files.embed]]\nsource = \"missing.jar\"\n", error));
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.column, 10);
  EXPECT_EQ(error.setting, "files.embed[0].source");
  EXPECT_NE(error.text.find("missing.jar"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
}

// A relative path is read from the configuration's folder, not the current one: the error says which.
TEST_F(MissingFiles, RelativePathNamesTheConfigurationFolder) {
  // Each build rewrites wendle.toml. A relative source is reported with its path resolved against
  // dir_ plus a note naming dir_; an absolute one gets only the bare message.
  Diagnostic error;
  EXPECT_FALSE(build("[[files.embed]]\nsource = \"target/orders.jar\"\n", error));
  EXPECT_EQ(error.text, "file not found: " + (dir_ / "target" / "orders.jar").string() +
                            " (a relative path is read from the configuration's folder, " + dir_.string() + ")");
  EXPECT_FALSE(build("[[files.embed]]\nsource = \"" + (dir_ / "gone.jar").string() + "\"\n", error));
  EXPECT_EQ(error.text, "file not found: " + (dir_ / "gone.jar").string());
}

// Only the line and setting are checked here, not the column.
TEST_F(MissingFiles, RemainderIsLocated) {
  Diagnostic error;
  EXPECT_FALSE(build("[files]\nremainder = \"gone.bin\"\n", error));
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.setting, "files.remainder");
  EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
}

// Overwriting the minimal PE that SetUp wrote makes the stub check fail even though the
// configuration is valid. None of the four output names, including ".new" and its ".tmp", may
// remain.
TEST_F(MissingFiles, BadStubLeavesNoOutput) {
  writeFile(stub_, "not a PE file");
  Diagnostic error;
  EXPECT_FALSE(build("[service]\nname = \"a\"\n", error));
  EXPECT_NE(error.text.find("not a PE"), std::string::npos) << error.format();
  EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
  EXPECT_FALSE(fs::exists(dir_ / "out.exe.tmp"));
  EXPECT_FALSE(fs::exists(dir_ / "out.exe.new"));
  EXPECT_FALSE(fs::exists(dir_ / "out.exe.new.tmp"));
}

// The command line reports the error and exits non-zero.
TEST_F(MissingFiles, CommandLineExitsNonZero) {
  writeFile(dir_ / "wendle.toml", "[service]\nname = 1\n");
  // Every path is quoted, and stderr is redirected to err.txt so the message can be read back;
  // WENDLEGEN_EXE names the generator executable.
  std::string cmd = std::string("\"") + WENDLEGEN_EXE + "\" build \"" + (dir_ / "wendle.toml").string() +
                    "\" --stub \"" + stub_.string() + "\" -o \"" + (dir_ / "out.exe").string() + "\" 2> \"" +
                    (dir_ / "err.txt").string() + "\"";
  // The encoding of the status differs between platforms, so only a non-zero result is checked.
  int rc = std::system(cmd.c_str());
  EXPECT_NE(rc, 0);
  // The message has the form file:line:column: error: setting: text, and only the part from
  // wendle.toml onward is matched.
  EXPECT_NE(readFile(dir_ / "err.txt").find("wendle.toml:2:8: error: service.name: expected a string"),
            std::string::npos)
      << readFile(dir_ / "err.txt");
  EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
}

}  // namespace
}  // namespace wendle::gen::test

// What a build tool hands wendlegen beside the configuration (the Maven plugin:
// main class, the application's archives, a lib folder): used only where the
// configuration is silent, and checked like the configuration's own settings.
#include <gtest/gtest.h>

#include "GenTestSupport.h"
#include "base/ConfigKeys.h"

namespace wendle::gen::test {
namespace {

namespace fs = std::filesystem;

// A configuration that sets only a service name, so the main class, the archives and the lib
// folder can come from the build tool's options in the cases below.
const std::string kSvc = "[service]\nname = \"Svc\"\n";

// One parameter row: mainClass, archives and libFolder go into BuildOptions, while mainSetting,
// classPath and embedded are what the written launcher must carry.
struct ToolCase {
  const char* name;
  std::string toml;
  std::string mainClass;
  std::vector<std::string> archives;  // created in the scratch directory's repo/ folder
  std::string libFolder;
  // Expected: the main class and class path settings, the embedded names in order.
  std::string mainSetting;
  std::string classPath;
  std::vector<std::string> embedded;
};

std::ostream& operator<<(std::ostream& os, const ToolCase& c) {
  return os << c.name;
}

// The rows live in a function-local static, so ValuesIn and the name generator read the same rows.
// In LibFolderScannedFirstNothingEmbedded the lib folder's entry comes before the configuration's
// conf directory in the class path. Whenever a lib folder is given, neither the build tool's
// archives nor the runtime are embedded.
const std::vector<ToolCase>& toolCases() {
  static const std::vector<ToolCase> cases = {
      {"ArchivesEmbeddedUnderTheirNames", kSvc, "com.example.Main", {"app-1.0.jar", "dep-2.1.jar"}, "",
       "com.example.Main", "", {"app-1.0.jar", "dep-2.1.jar", "wendle-runtime.jar"}},
      {"ConfigurationMainClassWins", kSvc + "[application]\nmain_class = \"com.example.Own\"\n", "com.example.Main",
       {"app-1.0.jar"}, "", "com.example.Own", "", {"app-1.0.jar", "wendle-runtime.jar"}},
      {"ConfigurationFilesWin", kSvc + "[[files.embed]]\nsource = \"own.jar\"\n", "com.example.Main",
       {"app-1.0.jar"}, "", "com.example.Main", "", {"own.jar", "wendle-runtime.jar"}},
      {"LibFolderScannedFirstNothingEmbedded",
       kSvc + "[[class_path]]\ntype = \"directory\"\npath = \"conf\"\n", "com.example.Main", {"app-1.0.jar"}, "lib",
       "com.example.Main", "S1lib;D0conf", {}},
      {"LibFolderKeepsTheConfigurationsFiles", kSvc + "[[files.embed]]\nsource = \"own.jar\"\n", "com.example.Main",
       {}, "lib", "com.example.Main", "S1lib", {"own.jar"}},
  };
  return cases;
}

class BuildTool : public GenTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(BuildTool, FillsOnlyWhatTheConfigurationLeavesOut) {
  const ToolCase& c = GetParam();
  // own.jar exists in every case so that ConfigurationFilesWin can embed it; the other cases never
  // name it.
  writeFile(dir_ / "own.jar", "own");
  writeFile(dir_ / "wendle.toml", c.toml);
  writeFile(dir_ / "wendle-runtime.jar", "PK runtime stand-in");
  BuildOptions options;
  options.runtimeJar = (dir_ / "wendle-runtime.jar").string();
  options.mainClass = c.mainClass;
  options.libFolder = c.libFolder;
  // Each archive's content is its own name. The archives live under repo/, so the expected
  // embedded names show that only the file name is kept, not its folder.
  for (const std::string& a : c.archives) {
    writeFile(dir_ / "repo" / a, a);
    options.archives.push_back((dir_ / "repo" / a).string());
  }
  std::vector<Diagnostic> found;
  ASSERT_TRUE(buildExecutable((dir_ / "wendle.toml").string(), stub_.string(), (dir_ / "out.exe").string(), options,
                              found))
      << (found.empty() ? std::string() : found[0].format());
  // The streamed message is evaluated only when the expectation fails, which is when found is
  // non-empty, so found[0] is valid there.
  EXPECT_TRUE(found.empty()) << found[0].format();
  InspectedPayload p;
  std::string why;
  ASSERT_TRUE(inspectExecutable((dir_ / "out.exe").string(), p, why)) << why;
  auto settings = settingsOf(p);
  EXPECT_EQ(settings[keys::kMainClass], c.mainSetting);
  EXPECT_EQ(settings[keys::kClassPath], c.classPath);
  std::vector<std::string> names;
  // The embedded names are collected in payload order; the expectation checks the order as well as
  // the content.
  for (const auto& f : p.files) names.push_back(f.name);
  EXPECT_EQ(names, c.embedded);
}

// The generator names each instance after its case, so a failure reads e.g.
// ConfigurationMainClassWins.
INSTANTIATE_TEST_SUITE_P(Cases, BuildTool, ::testing::ValuesIn(toolCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The build tool's values pass the configuration's checks; their findings have no place in the file.
TEST_F(GenTest, BuildToolValuesAreChecked) {
  writeFile(dir_ / "wendle.toml", kSvc);
  writeFile(dir_ / "wendle-runtime.jar", "PK");
  // Two archives in different folders whose names differ only in case; the twice case must report
  // them as a clash.
  writeFile(dir_ / "a" / "dep-1.0.jar", "a");
  writeFile(dir_ / "b" / "DEP-1.0.jar", "b");
  struct Case {
    BuildOptions options;
    std::string expected;  // in the one finding
  };
  // Each option set carries exactly one mistake: a main class written as a file path, a name
  // clash, an archive that does not exist, and a lib folder of more than one name. All but
  // fileName also set a valid main class.
  BuildOptions fileName, twice, missing, nested;
  fileName.mainClass = "com/example/Main.class";
  twice.mainClass = missing.mainClass = nested.mainClass = "com.example.Main";
  twice.archives = {(dir_ / "a" / "dep-1.0.jar").string(), (dir_ / "b" / "DEP-1.0.jar").string()};
  missing.archives = {(dir_ / "absent.jar").string()};
  nested.libFolder = "lib/deeper";
  // Each Case is taken by value, so setting runtimeJar on c changes only this iteration's copy.
  for (Case c : {Case{fileName, "is a file path"}, Case{twice, "two archives named"}, Case{missing, "file not found"},
                 Case{nested, "one name"}}) {
    c.options.runtimeJar = (dir_ / "wendle-runtime.jar").string();
    std::vector<Diagnostic> found;
    EXPECT_FALSE(buildExecutable((dir_ / "wendle.toml").string(), stub_.string(), (dir_ / "out.exe").string(),
                                 c.options, found));
    ASSERT_EQ(found.size(), 1u) << c.expected;
    EXPECT_EQ(found[0].line, 0) << found[0].format();
    EXPECT_NE(found[0].text.find(c.expected), std::string::npos) << found[0].format();
    // A refused build writes no output, and no case here succeeds, so out.exe never appears.
    EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
  }
}

}  // namespace
}  // namespace wendle::gen::test

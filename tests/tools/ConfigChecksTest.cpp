// Configurations that parse but can never start (errors: no output) or are likely
// not what was meant (warnings: output written), each with the exact line wendlegen
// prints for it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "GenTestSupport.h"
#include "base/ConfigKeys.h"

namespace wendle::gen::test {
namespace {

namespace fs = std::filesystem;

// A valid [application] table, supplying the main class every case needs unless the case tests
// that setting itself.
const std::string kApp = "[application]\nmain_class = \"com.example.Main\"\n";
const std::string kSvc = "[service]\nname = \"Svc\"\n";
// The application's classes on the class path: without them every configuration
// with a main class has a finding of its own.
const std::string kClasses = "[[class_path]]\ntype = \"directory\"\npath = \"classes\"\n";

// One row of PrintExactlyTheseLines: the configuration text, every printed diagnostic in order,
// and whether kClasses is added after the text.
struct CheckCase {
  const char* name;
  std::string toml;
  std::vector<std::string> expected;  // every line printed, in order
  bool classes = true;                 // kClasses appended
};

// Lets gtest show a failing parameter by its case name rather than by its bytes.
std::ostream& operator<<(std::ostream& os, const CheckCase& c) {
  return os << c.name;
}

const std::vector<CheckCase>& checkCases() {
  static const std::vector<CheckCase> cases = {
      // Nothing to run.
      {"NoMainClass",
       kSvc,
       {"wendle.toml: error: application.main_class: nothing to run: the application's main class is not set; add "
        "main_class = \"com.example.Main\" under [application]"}},
      {"EmptyMainClass",
       kSvc + "[application]\nmain_class = \"\"\n",
       {"wendle.toml:4:14: error: application.main_class: nothing to run: the application's main class is not set; "
        "add main_class = \"com.example.Main\" under [application]"}},
      {"MainClassAsPath",
       kSvc + "[application]\nmain_class = \"com/example/Main\"\n",
       {"wendle.toml:4:14: error: application.main_class: \"com/example/Main\" is a file path, not a class name; "
        "write the class name with dots: \"com.example.Main\""}},
      {"MainClassAsFileName",
       kSvc + "[application]\nmain_class = \"com.example.Main.class\"\n",
       {"wendle.toml:4:14: error: application.main_class: \"com.example.Main.class\" is a file name, not a class "
        "name; write the class name with dots: \"com.example.Main\""}},
      {"MainClassAsWindowsPath",
       kSvc + "[application]\nmain_class = 'com\\example\\Main.class'\n",
       {"wendle.toml:4:14: error: application.main_class: \"com\\example\\Main.class\" is a file path, not a class "
        "name; write the class name with dots: \"com.example.Main\""}},
      // Java version bounds, read and applied as the launcher reads and applies them.
      {"MinimumAboveMaximum",
       kApp + kSvc + "[java]\nmin_version = \"17\"\nmax_version = \"11\"\n",
       {"wendle.toml:7:15: error: java.max_version: no Java version satisfies both bounds: the minimum \"17\" is "
        "above the maximum \"11\"; raise max_version or lower min_version"}},
      {"MinimumAboveMaximumInALaterComponent",
       kApp + kSvc + "[java]\nmin_version = \"11.0.20\"\nmax_version = \"11.0.2\"\n",
       {"wendle.toml:7:15: error: java.max_version: no Java version satisfies both bounds: the minimum \"11.0.20\" "
        "is above the maximum \"11.0.2\"; raise max_version or lower min_version"}},
      {"UpdateWithinAShorterMaximum", kApp + kSvc + "[java]\nmin_version = \"1.8.0_40\"\nmax_version = \"1.8\"\n", {}},
      {"ShorterMinimumThanMaximum", kApp + kSvc + "[java]\nmin_version = \"1.8\"\nmax_version = \"1.8.0\"\n", {}},
      {"EqualBounds", kApp + kSvc + "[java]\nmin_version = \"17\"\nmax_version = \"17\"\n", {}},
      // Java 8 and older report 1.x: bounds of 2 to 8 meet that 1.
      {"MinimumOfJava8",
       kApp + kSvc + "[java]\nmin_version = \"8\"\n",
       {"wendle.toml:6:15: warning: java.min_version: Java 8 and older report their version as 1.8, 1.7 and so on "
        "(e.g. 1.8.0_402), so the minimum \"8\" refuses every one of them; write \"1.8\" for Java 8"}},
      {"MaximumOfJava7",
       kApp + kSvc + "[java]\nmax_version = \"7.0\"\n",
       {"wendle.toml:6:15: warning: java.max_version: Java 8 and older report their version as 1.8, 1.7 and so on "
        "(e.g. 1.8.0_402), so the maximum \"7.0\" lets every one of them through; write \"1.7.0\" for Java 7"}},
      {"MinimumOfJava9", kApp + kSvc + "[java]\nmin_version = \"9\"\n", {}},
      {"VersionAsAWord",
       kApp + kSvc + "[java]\nmin_version = \"eleven\"\n",
       {"wendle.toml:6:15: error: java.min_version: \"eleven\" is not a version (the launcher reads it as 0); write it "
        "as numbers separated by \".\", e.g. \"11\" or \"1.8.0_40\""}},
      {"VersionOrLater",
       kApp + kSvc + "[java]\nmax_version = \"11+\"\n",
       {"wendle.toml:6:15: error: java.max_version: the launcher reads \"11+\" as 11; write the version as numbers "
        "separated by \".\", e.g. \"11\" or \"1.8.0_40\", and nothing else"}},
      {"PrereleaseBound",
       kApp + kSvc + "[java]\nmin_version = \"17-ea\"\n",
       {"wendle.toml:6:15: error: java.min_version: the launcher reads \"17-ea\" as 17.0; write the version as "
        "numbers separated by \".\", e.g. \"11\" or \"1.8.0_40\", and nothing else"}},
      // Service options, read with the launcher's own rules.
      {"ServiceOptionsAsTheLauncherReadsThem",
       kApp + kSvc +
           "stop_budget = 86400\ndelayed_start = true\nrecovery = \"restart/5000;restart/30000;none/0\"\n"
           "recovery_reset = 0\naccount = 'NT SERVICE\\svc'\ndisplay_name = \"Svc \u00e9\"\n",
       {}},
      {"StopBudgetOutOfRange",
       kApp + kSvc + "stop_budget = 86401\n",
       {"wendle.toml:5:15: error: service.stop_budget: \"86401\": the stop budget is 1 to 86400 seconds (0 waits "
        "without a limit)"}},
      {"RecoveryThatDoesNotParse",
       kApp + kSvc + "recovery = \"restart/5s;none/0\"\n",
       {"wendle.toml:5:12: error: service.recovery: \"restart/5s;none/0\": recovery is up to three "
        "restart/MILLISECONDS or none/MILLISECONDS, separated by \";\""}},
      {"RecoveryResetNegative",
       kApp + kSvc + "recovery_reset = -1\n",
       {"wendle.toml:5:18: error: service.recovery_reset: \"-1\": the reset time is a number of seconds"}},
      {"AccountOfTheWrongShape",
       kApp + kSvc + "account = \"alice\"\n",
       {"wendle.toml:5:11: error: service.account: \"alice\": the account is LocalSystem, NT "
        "AUTHORITY\\LocalService or \\NetworkService, NT SERVICE\\<service>, .\\user or DOMAIN\\user"}},
      {"VirtualAccountOfAnotherService",
       kApp + kSvc + "account = 'NT SERVICE\\Other'\n",
       {"wendle.toml:5:11: error: service.account: \"NT SERVICE\\Other\": a virtual account is NT SERVICE\\<this "
        "service>"}},
      {"RawServiceOptionsAreChecked",
       kApp + kSvc + "[raw.settings]\n3002 = \"ten\"\n3004 = \"2\"\n",
       {"wendle.toml:6:8: error: raw.settings.3002: \"ten\": the stop budget is 1 to 86400 seconds (0 waits without "
        "a limit)",
        "wendle.toml:7:8: error: raw.settings.3004: \"2\": delayed start is 1 or 0"}},
      {"RawBoundsAreChecked",
       kApp + kSvc + "[raw.settings]\n126 = \"9\"\n127 = \"1.8\"\n",
       {"wendle.toml:7:7: error: raw.settings.127: no Java version satisfies both bounds: the minimum \"9\" is above "
        "the maximum \"1.8\"; raise max_version or lower min_version"}},
      // Service names the Service Control Manager refuses.
      {"EmptyServiceName",
       kApp + "[service]\nname = \"\"\n",
       {"wendle.toml:4:8: error: service.name: is empty; the Service Control Manager needs a name: give one, or "
        "remove the setting for an application that is not a service"}},
      {"ServiceNameWithSlash",
       kApp + "[service]\nname = \"My/Svc\"\n",
       {"wendle.toml:4:8: error: service.name: \"My/Svc\" contains '/', which the Service Control Manager refuses "
        "in service names; choose a name without '/' and '\\'"}},
      {"ServiceNameWithBackslash",
       kApp + "[service]\nname = 'My\\Svc'\n",
       {"wendle.toml:4:8: error: service.name: \"My\\Svc\" contains '\\', which the Service Control Manager "
        "refuses in service names; choose a name without '/' and '\\'"}},
      {"ServiceNameTooLong",
       kApp + "[service]\nname = \"" + std::string(257, 's') + "\"\n",
       {"wendle.toml:4:8: error: service.name: is 257 characters long; the Service Control Manager takes service "
        "names of at most 256 characters"}},
      // Quotes group text on the command line that carries the name to the service's own child.
      {"ServiceNameWithDoubleQuote",
       kApp + "[service]\nname = 'Orders \"Main\"'\n",
       {"wendle.toml:4:8: error: service.name: \"Orders \"Main\"\" contains a double quote; the launcher passes the "
        "service name to its own child on a command line where quotes group text, so the service would never run "
        "the application; choose a name without quotes"}},
      {"ServiceNameWithSingleQuote",
       kApp + "[service]\nname = \"Bob's Orders\"\n",
       {"wendle.toml:4:8: error: service.name: \"Bob's Orders\" contains a single quote; the launcher passes the "
        "service name to its own child on a command line where quotes group text, so the service would never run "
        "the application; choose a name without quotes"}},
      // Redirection without a file.
      {"RedirectStdoutWithoutFile",
       kApp + kSvc + "[output]\nredirect_stdout = true\n",
       {"wendle.toml:6:19: error: output.redirect_stdout: standard output is redirected but no file is given; set "
        "stdout_file (e.g. \"${WENDLE_EXEDIR}app.log\") or remove the redirection"}},
      {"RedirectStderrToEmptyFile",
       kApp + kSvc + "[output]\nredirect_stderr = true\nstderr_file = \"\"\n",
       {"wendle.toml:6:19: error: output.redirect_stderr: standard error is redirected but no file is given; set "
        "stderr_file (e.g. \"${WENDLE_EXEDIR}app.log\") or remove the redirection"}},
      // Variables.
      {"UnknownLauncherVariable",
       kApp + kSvc + "[vm]\noptions = [\"-Djava.io.tmpdir=${launcher:sys.tmpDir}\"]\n",
       {"wendle.toml:6:11: error: vm.options: unknown launcher variable ${launcher:sys.tmpDir}; did you mean "
        "${launcher:sys.tempDir}? (the launcher knows ${launcher:sys.launcherDirectory}, "
        "${launcher:sys.launcherTempDirectory}, ${launcher:sys.pathlistSeparator}, ${launcher:sys.jvmHome}, "
        "${launcher:sys.tempDir})"}},
      {"MisspelledWendleVariable",
       kApp + kSvc +
           "[output]\nredirect_stdout = true\n"
           "stdout_file = \"${WENDLE_EXEDIRR}out.log\"\n",
       {"wendle.toml:7:15: warning: output.stdout_file: ${WENDLE_EXEDIRR} is not a launcher variable; it is "
        "expanded only if an environment variable of that name is set; did you mean ${WENDLE_EXEDIR}?"}},
      {"PercentForm",
       kApp + kSvc + "[vm]\noptions = [\"-Dhome=%APPDATA%\\\\app\", \"-Dexe=%WENDLE_EXEDIR%\"]\n",
       {"wendle.toml:6:11: warning: vm.options: the launcher does not expand %APPDATA%; write ${APPDATA} for the "
        "environment variable"}},
      // Service name and runtime.
      {"NoServiceName",
       kApp,
       {"wendle.toml: warning: service.name: no service name: an application run from a console (/run) needs "
        "none, but a service does; set name under [service] (/install then registers the service under it)"}},
      {"RuntimeLeftOut",
       kApp + kSvc + "[files]\nembed_runtime = false\n",
       {"wendle.toml:6:17: warning: files.embed_runtime: wendle-runtime.jar (the launcher's Java side) is not "
        "embedded and no class path entry names it; the launcher cannot start the application without it "
        "(wendlegen cannot see scanned folders, variables or .vmoptions files); add a [[class_path]] entry of "
        "type \"archive\" for it, or remove embed_runtime = false"}},
      {"RuntimeOnTheClassPath",
       kApp + kSvc +
           "[files]\nembed_runtime = false\n[[class_path]]\n"
           "type = \"archive\"\npath = 'lib\\Wendle-Runtime.jar'\n",
       {}},
      // Text read in the target machine's code page.
      {"NonAsciiSettingsText",
       kApp + "arguments = [\"Jos\xC3\xA9\"]\n" + kSvc,
       {"wendle.toml:3:13: warning: application.arguments: contains \"\xC3\xA9\" (U+00E9), which the launcher reads "
        "in the target machine's code page, where the byte may be another character; use ASCII characters only"}},
      // Settings given as raw keys are checked as the launcher reads them.
      {"RawMainClassAndName", "[raw.settings]\n122 = \"com.example.Main\"\n101 = \"Svc\"\n", {}},
      {"RawServiceNameWithSlash",
       kApp + "[raw.settings]\n101 = \"a/b\"\n",
       {"wendle.toml:4:7: error: raw.settings.101: \"a/b\" contains '/', which the Service Control Manager refuses "
        "in service names; choose a name without '/' and '\\'"}},
      // Mistakes while reading: every one printed in file order, whatever the order of the tables' names,
      // with the name that was likely meant. A setting given with a mistake is not reported missing too.
      {"ReadingMistakesInFileOrder",
       "[service]\nnmae = \"Svc\"\n[application]\nmain_class = 5\n[java]\nmin_verison = \"11\"\n",
       {"wendle.toml:2:1: error: service.nmae: unknown setting; did you mean service.name?",
        "wendle.toml:4:14: error: application.main_class: expected a string, found an integer",
        "wendle.toml:6:1: error: java.min_verison: unknown setting; did you mean java.min_version?"}},
      {"MissingServiceHeader",
       kApp + "name = \"Svc\"\ndescription = \"Orders\"\n",
       {"wendle.toml:3:1: error: application.name: unknown setting; name belongs under [service] (is its header "
        "missing above it?)",
        "wendle.toml:4:1: error: application.description: unknown setting; description belongs under [service] "
        "(is its header missing above it?)"}},
      {"SettingBeforeAnyHeader",
       "min_version = \"11\"\n" + kApp + kSvc,
       {"wendle.toml:1:1: error: min_version: unknown setting; min_version belongs under [java] (is its header "
        "missing above it?)"}},
      {"SettingOfTwoTables",
       kApp + kSvc + "enabled = true\n",
       {"wendle.toml:5:1: error: service.enabled: unknown setting; enabled belongs under [single_instance] or "
        "[splash] (is a header missing above it?)"}},
      {"ListUnderATable",
       kApp + kSvc + "class_path = []\n",
       {"wendle.toml:5:1: error: service.class_path: unknown setting; class_path is a list of its own: write "
        "[[class_path]] entries at the end of the file"}},
      {"MisspeltTable",
       kApp + "[sevice]\nname = \"Svc\"\n",
       {"wendle.toml: warning: service.name: no service name: an application run from a console (/run) needs "
        "none, but a service does; set name under [service] (/install then registers the service under it)",
        "wendle.toml:3:2: error: sevice: unknown setting; did you mean [service]?"}},
      {"MisspeltListField",
       kApp + kSvc + "[[class_path]]\ntype = \"archive\"\npath = \"a.jar\"\nreqired = true\n",
       {"wendle.toml:8:1: error: class_path[0].reqired: unknown setting; did you mean class_path[0].required?"}},
      {"MisspeltMessage",
       kApp + kSvc + "[messages]\nno_jmv = \"x\"\n",
       {"wendle.toml:6:1: error: messages.no_jmv: unknown setting; did you mean messages.no_jvm?"}},
      // TOML syntax in plain words; the reader stops at the first, so that one is all there is.
      {"BareWordForASwitch",
       kApp + kSvc + "[output]\nappend = yes\nredirect_stdout = 1\n",
       {"wendle.toml:6:10: error: yes is not a value: write true or false (lower case, without quotes) for a "
        "switch, or put text in quotes: \"yes\""}},
      {"CapitalisedBoolean",
       kApp + kSvc + "[output]\nappend = True\n",
       {"wendle.toml:6:10: error: True is not a value: write true or false (lower case, without quotes) for a "
        "switch, or put text in quotes: \"True\""}},
      {"BareWordForText",
       kApp + "[service]\nname = Orders\n",
       {"wendle.toml:4:8: error: Orders is not a value: write true or false (lower case, without quotes) for a "
        "switch, or put text in quotes: \"Orders\""}},
      {"UnclosedString",
       kApp + "[service]\nname = \"Orders\n",
       {"wendle.toml:4:15: error: the quoted text is not closed: end it with \" on the same line (text over "
        "several lines goes between \"\"\" and \"\"\")"}},
      {"UnclosedHeader",
       kApp + "[service\nname = \"Orders\"\n",
       {"wendle.toml:3:9: error: the table header is not closed: end it with ']' on the same line (expected ']')"}},
      {"UnclosedListHeader",
       kApp + kSvc + "[[class_path]\ntype = \"archive\"\n",
       {"wendle.toml:5:14: error: the table header is not closed: end it with ']]' on the same line (expected "
        "']')"}},
      // Several findings: each printed, in file order.
      {"SeveralFindings",
       "[service]\nname = \"a/b\"\n[output]\nredirect_stdout = true\n",
       {"wendle.toml: error: application.main_class: nothing to run: the application's main class is not set; add "
        "main_class = \"com.example.Main\" under [application]",
        "wendle.toml:2:8: error: service.name: \"a/b\" contains '/', which the Service Control Manager refuses in "
        "service names; choose a name without '/' and '\\'",
        "wendle.toml:4:19: error: output.redirect_stdout: standard output is redirected but no file is given; set "
        "stdout_file (e.g. \"${WENDLE_EXEDIR}app.log\") or remove the redirection"}},
  };
  // ServiceNameTooLong builds a 257-character name, one more than the 256 its message allows. In
  // ReadingMistakesInFileOrder the integer main class is reported only as a type error.
  return cases;
}

// Each instance gets GenTest's scratch directory dir_ and stub stub_, plus one CheckCase.
class ConfigChecks : public GenTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ConfigChecks, PrintExactlyTheseLines) {
  const CheckCase& c = GetParam();
  std::vector<std::string> diagnostics;
  // buildChecked returns whether the build succeeded and fills diagnostics with the printed lines.
  // Because kClasses goes last, the case's own entry in MisspeltListField stays class_path[0].
  bool ok = buildChecked(c.classes ? c.toml + kClasses : c.toml, diagnostics);
  EXPECT_EQ(diagnostics, c.expected);
  bool anyError = false;
  // A build must fail exactly when some expected line is an error; warnings alone still let it
  // succeed.
  for (const std::string& d : c.expected) anyError = anyError || d.find(": error: ") != std::string::npos;
  EXPECT_EQ(ok, !anyError);
  // Output exists only after a successful build; one error anywhere means nothing is written.
  EXPECT_EQ(fs::exists(dir_ / "out.exe"), !anyError);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigChecks, ::testing::ValuesIn(checkCases()),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// diagnostics_ is reused across several buildChecked calls in one test; the exact comparisons
// below need each call to leave only its own lines in it.
class UserBuild : public GenTest {
 protected:
  std::vector<std::string> diagnostics_;
};

TEST_F(UserBuild, WarningsAsErrorsWriteNothing) {
  // The third argument turns warnings into errors. With a main class and kClasses but no
  // [service], the only finding is the missing service name, printed here as an error, so the
  // build fails and writes nothing.
  EXPECT_FALSE(buildChecked(kApp + kClasses, diagnostics_, true));
  ASSERT_EQ(diagnostics_.size(), 1u);
  // rfind at position 0 only checks that the line starts with this text.
  EXPECT_EQ(diagnostics_[0].rfind("wendle.toml: error: service.name: no service name", 0), 0u) << diagnostics_[0];
  EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
}

// With no [[files.embed]] entries, the runtime is the only embedded file, and its name is also the
// whole value of the embedded-file-names setting.
TEST_F(UserBuild, RuntimeIsEmbeddedOnceByDefault) {
  ASSERT_TRUE(buildChecked(kApp + kSvc, diagnostics_)) << ::testing::PrintToString(diagnostics_);
  InspectedPayload p;
  std::string why;
  ASSERT_TRUE(inspectExecutable((dir_ / "out.exe").string(), p, why)) << why;
  ASSERT_EQ(p.files.size(), 1u);
  EXPECT_EQ(p.files[0].name, "wendle-runtime.jar");
  EXPECT_EQ(settingsOf(p)[keys::kEmbeddedFileNames], "wendle-runtime.jar");

  // A configuration that embeds its own copy keeps it, under its own source.
  writeFile(dir_ / "mine" / "wendle-runtime.jar", "my own runtime");
  // The configuration's own wendle-runtime.jar takes the place of the default runtime rather than
  // adding a second file of that name.
  ASSERT_TRUE(buildChecked(kApp + kSvc + "[[files.embed]]\nsource = \"mine/wendle-runtime.jar\"\n", diagnostics_));
  ASSERT_TRUE(inspectExecutable((dir_ / "out.exe").string(), p, why)) << why;
  ASSERT_EQ(p.files.size(), 1u);
  // 14 is the byte length of "my own runtime", so the embedded copy is the configuration's and not
  // the default.
  EXPECT_EQ(p.files[0].size, 14);

  // Left out on request.
  ASSERT_TRUE(buildChecked(kApp + kSvc + "[files]\nembed_runtime = false\n", diagnostics_));
  // embed_runtime = false only warns (see RuntimeLeftOut), so the build still succeeds, and the
  // payload has no files at all.
  ASSERT_TRUE(inspectExecutable((dir_ / "out.exe").string(), p, why)) << why;
  EXPECT_TRUE(p.files.empty());
}

// Default BuildOptions name no runtime jar, so the only finding is tied to files.embed_runtime and
// mentions the --runtime flag.
TEST_F(UserBuild, MissingRuntimeIsAnError) {
  writeFile(dir_ / "wendle.toml", kApp + kSvc + kClasses);
  std::vector<Diagnostic> found;
  EXPECT_FALSE(buildExecutable((dir_ / "wendle.toml").string(), stub_.string(), (dir_ / "out.exe").string(),
                               BuildOptions(), found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].setting, "files.embed_runtime");
  EXPECT_NE(found[0].text.find("--runtime"), std::string::npos) << found[0].format();
  // A build refused for a missing runtime writes nothing.
  EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
}

// The main class is looked up in the embedded jars; a class path entry wendlegen
// cannot look into may still supply it, so a class found nowhere is a warning.
TEST_F(UserBuild, MainClassIsLookedUpInTheEmbeddedJars) {
  // orders.jar holds the main class file; util.jar, under lib/, holds only an unrelated class.
  writeJar(dir_ / "orders.jar", {"META-INF/MANIFEST.MF", "com/example/orders/Main.class"});
  writeJar(dir_ / "lib" / "util.jar", {"com/example/util/Strings.class"});
  // util.jar is embedded first, and the warnings list the archives in that order, by file name
  // without the lib/ folder.
  const std::string embed =
      "[[files.embed]]\nsource = \"lib/util.jar\"\n[[files.embed]]\nsource = \"orders.jar\"\n";
  struct Case {
    std::string toml;
    std::vector<std::string> expected;
  } cases[] = {
      {"[application]\nmain_class = \"com.example.orders.Main\"\n" + kSvc + embed, {}},
      {"[application]\nmain_class = \"com.exmaple.orders.Main\"\n" + kSvc + embed,
       {"wendle.toml:2:14: warning: application.main_class: the class com.exmaple.orders.Main "
        "(com/exmaple/orders/Main.class) is in none of the embedded archives (util.jar, orders.jar); check its "
        "spelling, or make sure a class path entry that wendlegen cannot see supplies it"}},
      {"[application]\nmain_class = \"com.example.orders.main\"\n" + kSvc + embed + kClasses,
       {"wendle.toml:2:14: warning: application.main_class: the class com.example.orders.main "
        "(com/example/orders/main.class) is in none of the embedded archives (util.jar, orders.jar); check its "
        "spelling, or make sure a class path entry that wendlegen cannot see supplies it"}},
      {"[application]\nmain_class = \"com.example.orders.Main.java\"\n" + kSvc + embed,
       {"wendle.toml:2:14: error: application.main_class: \"com.example.orders.Main.java\" is a source file name, "
        "not a class name; write the class name with dots: \"com.example.orders.Main\""}},
      // Nothing of the application embedded nor on the class path (the runtime is not the application).
      {"[application]\nmain_class = \"com.example.orders.Main\"\n" + kSvc,
       {"wendle.toml:2:14: warning: application.main_class: nothing of the application is embedded or on the "
        "class path, so \"com.example.orders.Main\" can only come from a .vmoptions file; embed the "
        "application's jar under [[files.embed]] or add a [[class_path]] entry for it"}},
      // A class path entry may supply it.
      {"[application]\nmain_class = \"com.example.orders.Main\"\n" + kSvc +
           "[[class_path]]\ntype = \"archive\"\npath = \"${WENDLE_EXEDIR}orders.jar\"\n",
       {}},
  };
  // A correct name finds nothing. A misspelt package, or a class name in the wrong case, warns
  // even with kClasses, since wendlegen cannot look into a class path directory. A .java name is
  // an error. With nothing embedded and no class path, a different warning appears. An archive
  // entry on the class path keeps the build silent.
  for (const Case& c : cases) {
    // The return value is ignored; only the printed lines are compared.
    buildChecked(c.toml, diagnostics_);
    EXPECT_EQ(diagnostics_, c.expected) << c.toml;
  }
}

// The output is written last, over a temporary name: it must not be an input.
TEST_F(UserBuild, OutputNamingAnInputIsRefused) {
  writeFile(dir_ / "app.jar", "app");
  // app.jar is embedded, which makes it an input the output may not replace.
  const std::string toml = kApp + kSvc + "[[files.embed]]\nsource = \"app.jar\"\n";
  // out is the -o name passed to buildChecked, and each diagnostic begins with that same text.
  // stub.exe and runtime/wendle-runtime.jar are the stub and runtime the helper builds with.
  struct Case {
    std::string out;
    std::string text;
  } cases[] = {
      {"wendle.toml", "the output would replace the configuration; choose another name with -o"},
      {"app.jar", "the output would replace the embedded file app.jar; choose another name with -o"},
      {"stub.exe", "the output would replace the launcher stub; choose another name with -o"},
      {"runtime/wendle-runtime.jar",
       "the output would replace the embedded file wendle-runtime.jar; choose another name with -o"},
      {"missing/out.exe", "the output folder " + (dir_ / "missing").string() + " does not exist"},
  };
  // Every case must leave the configuration, app.jar and the stub unchanged byte for byte, and
  // must not create the missing folder.
  for (const Case& c : cases) {
    // The stub is read again in each iteration, so the comparison is with its bytes just before
    // this attempt.
    std::string stubBefore = readFile(stub_);
    // The fourth argument is the -o name; false keeps warnings as warnings.
    EXPECT_FALSE(buildChecked(toml, diagnostics_, false, c.out)) << c.out;
    ASSERT_EQ(diagnostics_.size(), 1u) << c.out;
    EXPECT_EQ(diagnostics_[0], c.out + ": error: " + c.text);
    EXPECT_EQ(readFile(dir_ / "wendle.toml"), toml);
    EXPECT_EQ(readFile(dir_ / "app.jar"), "app");
    EXPECT_EQ(readFile(stub_), stubBefore);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
  }
}

// A failed build leaves the previous executable as it was.
TEST_F(UserBuild, FailedBuildKeepsThePreviousOutput) {
  // A good build comes first, so there is an out.exe that the two failed builds below must leave
  // alone.
  ASSERT_TRUE(buildChecked(kApp + kSvc, diagnostics_));
  std::string before = readFile(dir_ / "out.exe");
  // This build fails in the configuration checks, as there is no main class.
  EXPECT_FALSE(buildChecked(kSvc, diagnostics_));
  // The next build fails later, with a valid configuration, because the stub is no longer a PE
  // file.
  writeFile(stub_, "no longer a PE file");
  EXPECT_FALSE(buildChecked(kApp + kSvc, diagnostics_));
  EXPECT_EQ(readFile(dir_ / "out.exe"), before);
  // No file whose name starts with "out.exe." may remain, so a failed build leaves no temporary
  // output behind.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().rfind("out.exe.", 0), std::string::npos) << entry.path();
  }
}

// The bundled example builds without a finding.
TEST_F(UserBuild, ExampleHasNoFinding) {
  // WENDLE_SOURCE_DIR comes from the build. The files the example embeds are written into the
  // scratch directory beside its configuration.
  fs::path example = fs::path(WENDLE_SOURCE_DIR) / "examples" / "hello" / "wendle.toml";
  writeFile(dir_ / "hello.jar", "hello");
  writeFile(dir_ / "wendle-runtime.jar", "runtime");
  // Warnings count as errors here, so the example must be free of warnings as well.
  EXPECT_TRUE(buildChecked(readFile(example), diagnostics_, true)) << ::testing::PrintToString(diagnostics_);
  EXPECT_TRUE(diagnostics_.empty()) << ::testing::PrintToString(diagnostics_);
}

// The command line: exit codes and the words a user reads.
class CommandLine : public GenTest {
 protected:
  // Runs wendlegen with args; returns its exit code, output in out_ and err_.
  int run(const std::string& args) {
    // Paths are quoted so spaces survive. The shell redirects standard output and standard error
    // to files in dir_.
    std::string cmd = std::string("\"") + WENDLEGEN_EXE + "\" " + args + " > \"" + (dir_ / "out.txt").string() +
                      "\" 2> \"" + (dir_ / "err.txt").string() + "\"";
    // On POSIX, std::system returns a wait status, which is decoded below.
    int status = std::system(cmd.c_str());
    out_ = readFile(dir_ / "out.txt");
    err_ = readFile(dir_ / "err.txt");
    // Returns -1 when the process did not exit normally, e.g. when it was killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string out_, err_;
};

TEST_F(CommandLine, WithoutSubcommandPrintsHelpAndExits2) {
  // 2 is the usage-mistake exit code, which --help lists as "2 the command line is wrong". Without
  // a subcommand, the help goes to standard error.
  EXPECT_EQ(run(""), 2);
  EXPECT_NE(err_.find("Subcommands:"), std::string::npos) << err_;
  EXPECT_NE(err_.find("build"), std::string::npos) << err_;
  EXPECT_NE(err_.find("inspect"), std::string::npos) << err_;
}

// Usage mistakes exit with 2 and point at the help; help is also a word, and shows examples and the docs.
TEST_F(CommandLine, UsageErrorsExit2AndHelpIsAWord) {
  struct Case {
    const char* args;
    int code;
    const char* out;  // part of standard output
    const char* err;  // standard error, exactly
  } cases[] = {
      {"help", 0, "Subcommands:", ""},
      {"help build", 0, "--warnings-as-errors", ""},
      {"--help", 0, "2 the command line is wrong", ""},
      {"build", 2, "", "wendlegen: error: CONFIG is required\nRun 'wendlegen --help' for the usage.\n"},
      {"build a.toml --bogus", 2, "",
       "wendlegen: error: The following argument was not expected: --bogus\nRun 'wendlegen --help' for the "
       "usage.\n"},
      {"biuld a.toml", 2, "",
       "wendlegen: error: The following arguments were not expected: a.toml biuld\nRun 'wendlegen --help' for "
       "the usage.\n"},
  };
  // An empty out text always matches, because find of an empty string returns 0, not npos. Those
  // rows check only the exit code and standard error.
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.code) << c.args;
    EXPECT_NE(out_.find(c.out), std::string::npos) << c.args << ": " << out_;
    EXPECT_EQ(err_, c.err) << c.args;
  }
  // --help is run again to check for the examples section and the documentation path.
  run("--help");
  EXPECT_NE(out_.find("Examples:\n  wendlegen build wendle.toml"), std::string::npos) << out_;
  EXPECT_NE(out_.find("docs/configuration.md"), std::string::npos) << out_;
}

// An output name without .exe is a warning (Windows would not run it), an error with --warnings-as-errors.
TEST_F(CommandLine, OutputWithoutExeIsAWarning) {
  // A complete configuration, so the missing .exe ending is the only finding.
  writeFile(dir_ / "wendle.toml", kApp + kSvc + kClasses);
  writeFile(dir_ / "wendle-runtime.jar", "runtime");
  const std::string args = "build \"" + (dir_ / "wendle.toml").string() + "\" --stub \"" + stub_.string() +
                           "\" --runtime \"" + (dir_ / "wendle-runtime.jar").string() + "\" -o \"" +
                           (dir_ / "Orders").string() + "\"";
  // The text after the severity word is the same in both runs; only "warning" becomes "error".
  const std::string warning = ": the output " + (dir_ / "Orders").string() +
                              " does not end in .exe; Windows runs a launcher only under a name that does\n";
  EXPECT_EQ(run(args), 0);
  EXPECT_EQ(err_, "wendlegen: warning" + warning);
  EXPECT_TRUE(fs::exists(dir_ / "Orders"));
  // Removed so that the second run's absence check shows nothing was written.
  fs::remove(dir_ / "Orders");
  // Exit code 1 means a build refused by a finding, as opposed to 2 for usage mistakes.
  EXPECT_EQ(run(args + " --warnings-as-errors"), 1);
  EXPECT_EQ(err_, "wendlegen: error" + warning);
  EXPECT_FALSE(fs::exists(dir_ / "Orders"));
}

// A copy of wendlegen with no stub beside it names where it looked, and never falls back to its build tree.
TEST_F(CommandLine, MissingStubNamesWhereItLooked) {
  // A copy with neither bin/wendle.exe nor share/wendle/wendle.exe near it, so the stub search
  // must fail.
  fs::path bin = dir_ / "copy" / "bin";
  fs::create_directories(bin);
  fs::copy_file(WENDLEGEN_EXE, bin / "wendlegen");
  writeFile(dir_ / "wendle.toml", kApp + kSvc);
  std::string cmd = "\"" + (bin / "wendlegen").string() + "\" build \"" + (dir_ / "wendle.toml").string() +
                    "\" 2> \"" + (dir_ / "err.txt").string() + "\"";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  // Both places looked in are named: bin first, then share/wendle under bin's parent.
  EXPECT_EQ(readFile(dir_ / "err.txt"), "wendlegen: error: no launcher stub found: looked for " +
                                            (bin / "wendle.exe").string() + " and " +
                                            (dir_ / "copy" / "share" / "wendle" / "wendle.exe").string() +
                                            "; give its path with --stub\n");
  // The default output, wendle.exe beside the configuration, was not written.
  EXPECT_FALSE(fs::exists(dir_ / "wendle.exe"));
}

// A file that is no launcher is said so in one line of plain words.
TEST_F(CommandLine, InspectOfOtherFilesSaysNotALauncher) {
  // The file starts with the four bytes of a zip file's signature; the explicit length keeps
  // exactly those bytes.
  writeFile(dir_ / "app.jar", std::string("PK\3\4", 4) + "a jar, not a launcher");
  EXPECT_EQ(run("inspect \"" + (dir_ / "app.jar").string() + "\""), 1);
  EXPECT_EQ(err_, "wendlegen: " + (dir_ / "app.jar").string() + " is not a launcher: it is not a PE executable\n");
  writeFile(dir_ / "notes.txt", "just some text");
  // A PE image followed by bytes that are not a wendle payload.
  writeFile(dir_ / "other.exe", minimalPe(0x200, 0x200, 0xF0, "trailing bytes of another tool"));
  struct Case {
    const char* file;
    const char* why;
  } cases[] = {
      {"notes.txt", "it is not a PE executable"},
      {"stub.exe", "no payload follows its PE sections"},
      {"other.exe", "no wendle payload follows its PE sections"},
  };
  // Three ways a file fails to be a launcher: it is not PE at all, it is a PE with nothing after
  // its sections (the bare stub), or it is a PE followed by foreign bytes.
  for (const Case& c : cases) {
    EXPECT_EQ(run("inspect \"" + (dir_ / c.file).string() + "\""), 1);
    // Only the start of the message is fixed.
    EXPECT_EQ(err_.rfind("wendlegen: " + (dir_ / c.file).string() + " is not a launcher: " + c.why, 0), 0u) << err_;
  }
}

// kApp alone has no [service], so the build succeeds but prints the missing-service-name warning
// first.
TEST_F(CommandLine, WarningsArePrintedAndCanFailTheBuild) {
  writeFile(dir_ / "wendle.toml", kApp);
  writeFile(dir_ / "wendle-runtime.jar", "runtime");
  const std::string args = "build \"" + (dir_ / "wendle.toml").string() + "\" --stub \"" + stub_.string() +
                           "\" --runtime \"" + (dir_ / "wendle-runtime.jar").string() + "\"";
  EXPECT_EQ(run(args), 0);
  EXPECT_EQ(err_.rfind((dir_ / "wendle.toml").string() + ": warning: service.name: no service name", 0), 0u) << err_;
  // Which stub and which runtime went in, then what was written.
  EXPECT_EQ(out_, "stub: " + stub_.string() + "\nruntime: " + (dir_ / "wendle-runtime.jar").string() + "\nwrote " +
                      (dir_ / "wendle.exe").string() + "\n");
  // Without -o, the output is wendle.exe beside the configuration. It is removed so the next run's
  // absence check means something.
  fs::remove(dir_ / "wendle.exe");
  // --warnings-as-errors turns the same warning into an error, with exit code 1 and no output.
  EXPECT_EQ(run(args + " --warnings-as-errors"), 1);
  EXPECT_EQ(err_.rfind((dir_ / "wendle.toml").string() + ": error: service.name: no service name", 0), 0u) << err_;
  EXPECT_FALSE(fs::exists(dir_ / "wendle.exe"));
}

// A copy of wendlegen finds the stub and the runtime beside it, or in the installed layout.
TEST_F(CommandLine, FindsStubAndRuntimeWithoutFlags) {
  // In "beside", the runtime sits in bin with wendlegen and the stub. In "installed", it sits in
  // share/wendle under the root, while the stub stays in bin.
  for (const char* layout : {"beside", "installed"}) {
    fs::path root = dir_ / layout;
    fs::path bin = root / "bin";
    fs::path share = std::string(layout) == "beside" ? bin : root / "share" / "wendle";
    fs::create_directories(bin);
    fs::copy_file(WENDLEGEN_EXE, bin / "wendlegen");
    fs::copy_file(stub_, bin / "wendle.exe");
    writeFile(share / "wendle-runtime.jar", "runtime");
    writeFile(root / "app" / "wendle.toml", kApp + kSvc);
    std::string cmd = "\"" + (bin / "wendlegen").string() + "\" build \"" + (root / "app" / "wendle.toml").string() +
                      "\" 2> \"" + (dir_ / "err.txt").string() + "\"";
    // A zero from std::system means the shell ran wendlegen and it exited with 0.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << readFile(dir_ / "err.txt");
    InspectedPayload p;
    std::string why;
    // The output appears beside the configuration, in app/, under the default name wendle.exe.
    ASSERT_TRUE(inspectExecutable((root / "app" / "wendle.exe").string(), p, why)) << layout << ": " << why;
    ASSERT_EQ(p.files.size(), 1u);
    EXPECT_EQ(p.files[0].name, "wendle-runtime.jar");
  }
}

}  // namespace
}  // namespace wendle::gen::test

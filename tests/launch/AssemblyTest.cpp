// The assembled option list: its fixed order, the settings and version lines,
// "-J" arguments, locale options, -Xrs, and the class path with its directives.
#include <gtest/gtest.h>

#include "base/ConfigKeys.h"
#include "launch/LaunchFixture.h"
#include "windows/VmOptions.h"

namespace wendle {
namespace {

using Strings = std::vector<std::string>;
using test::argumentsOf;

// Only overrides outlives a single helper call, because each helper builds into a fresh
// VmOptionList. That is how a "-J-classpath/a" argument seen by settingsOptions can later be read
// back from overrides.appended.
class Assembly : public test::LaunchFixture {
 protected:
  // Runs only the settings stage with the fixture's overrides. Class-path directives found in the
  // arguments therefore land in overrides instead of the returned list.
  Strings settingsOptions(const ArgumentVector& args = {}) {
    VmOptionList options;
    addSettingsOptions(system, args, options, overrides);
    return options.options;
  }
  // Runs the whole assembly with the initial options first, as EverySourceInItsOrder shows, and
  // fails the current test if assembly reports a failure.
  Strings assemble(const ArgumentVector& args = {}, const Strings& initial = {}) {
    VmOptionList options;
    auto failure = assembleVmOptions(system, initial, args, options);
    EXPECT_FALSE(failure.has_value());
    return options.options;
  }
  // Returns the single "-Djava.class.path=" option; the trace prints the failure's message key, or
  // 0 when there is no failure.
  std::string classPath() {
    std::string option;
    auto failure = buildClassPath(system, overrides, option);
    EXPECT_FALSE(failure.has_value()) << (failure ? failure->messageKey : 0);
    return option;
  }
  // Prepended, replacement and appended class-path parts that buildClassPath places around the
  // scanned and configured entries; tests that loop over cases reset it with {}.
  ClassPathOverrides overrides;
};

// Traced order: initial option, settings-line tokens with the include expanded in place, version
// line, -J argument with "-J" removed, the locale argument and its two derived options,
// default-file lines, class path, -Xrs, then the no-redirect option.
TEST_F(Assembly, EverySourceInItsOrder) {
  set(keys::kVmOptions, "-Xmx512m \"-Dtitle=My App\" -include-options common.vmoptions");
  set(keys::kVersionOptionCount, "1");
  set(keys::versionPrefixKey(0), "17");
  set(keys::versionOptionKey(0), "-Dversion.line=17");
  set(keys::kJavaOptionArguments, "1");
  set(keys::kClassPath, "A0lib\\app.jar");
  // "17.0.9" begins with the prefix "17", so the version-specific line is added.
  selectedJvmVersion = "17.0.9";
  // With formatasdefault=false among the arguments, "de_DE" yields -Duser.language=de and
  // -Duser.country=DE.
  splitLocale("de_DE");
  isServiceProcess = true;
  noRedirect = true;
  // An existing extraction directory is scanned, so its runtime.jar comes before the A0 entry from
  // the settings.
  extractionDir = "C:\\tmp\\x_dir1";
  system.existing = {"C:\\tmp\\x_dir1"};
  system.listings["C:\\tmp\\x_dir1\\*.jar"] = {"runtime.jar"};
  // The include name is resolved against the launcher's directory C:\app. myservice.vmoptions is
  // the default file, read after the locale options. Its "-classpath/a" line becomes no option but
  // appends C:\extra\x.jar to the class path.
  system.files[L"C:\\app\\common.vmoptions"] = "-Dcommon=1\n";
  system.files[L"C:\\app\\myservice.vmoptions"] = "-Dfile=1\n-classpath/a C:\\extra\\x.jar\n";
  // "MySvc" is no option and adds nothing; "-J-Xss2m" becomes "-Xss2m" because
  // kJavaOptionArguments is set.
  Strings options = assemble(argumentsOf({L"MySvc", L"-J-Xss2m", L"-Dsun.locale.formatasdefault=false"}),
                             {"-Dwendle.moduleName=C:\\app\\myservice.exe"});
  EXPECT_EQ(options, (Strings{
                         "-Dwendle.moduleName=C:\\app\\myservice.exe",
                         "-Xmx512m",
                         "-Dtitle=My App",
                         "-Dcommon=1",
                         "-Dversion.line=17",
                         "-Xss2m",
                         "-Dsun.locale.formatasdefault=false",
                         "-Duser.language=de",
                         "-Duser.country=DE",
                         "-Dfile=1",
                         "-Djava.class.path=C:\\tmp\\x_dir1\\runtime.jar;C:\\app\\lib\\app.jar;C:\\extra\\x.jar",
                         "-Xrs",
                         "-Dstrandix.noRedir=true",
                     }));
  // 13 is the length of the expected list, and index 11 counts from zero, so -Xrs is the twelfth
  // option.
  EXPECT_TRUE(log.contains(L"vmoption count 13"));
  EXPECT_TRUE(log.contains(L"vmoption 11: -Xrs"));
  // This log line shows that the service rule added -Xrs, not the settings.
  EXPECT_TRUE(log.contains(L"service: adding -Xrs"));
}

// Entry 0 uses firstPrefix and entry 1 always uses "1.7"; a null version means no JVM version was
// selected.
struct VersionCase {
  const char* name;
  const char* firstPrefix;
  std::optional<std::string> version;
  Strings expected;
};

// Only the first entry whose prefix begins the selected version is added. "1.6" does not match
// "1.7.0_80", so entry 1 does. When both match, only "-Dline=first" appears, and an empty prefix
// adds nothing without a selected version.
TEST_F(Assembly, VersionSpecificLines) {
  const VersionCase cases[] = {
      {"second prefix matches", "1.6", "1.7.0_80", {"-Dline=1.7"}},
      {"no prefix matches", "1.6", "1.8.0_20", {}},
      {"empty prefix matches every version", "", "1.8.0_20", {"-Dline=first"}},
      {"first match wins", "1.7", "1.7.0_80", {"-Dline=first"}},
      {"no selected version", "", std::nullopt, {}},
  };
  // Every case sets all four keys again, so no value carries over from the case before.
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    set(keys::kVersionOptionCount, "2");
    set(keys::versionPrefixKey(0), c.firstPrefix);
    set(keys::versionOptionKey(0), "-Dline=first");
    set(keys::versionPrefixKey(1), "1.7");
    set(keys::versionOptionKey(1), "-Dline=1.7");
    selectedJvmVersion = c.version;
    EXPECT_EQ(settingsOptions(), c.expected);
  }
}

// An -include-options token followed by a name is replaced by that file's lines in place; a
// trailing -include-options with no name after it stays as a literal option.
TEST_F(Assembly, IncludeTokensInTheSettingsLine) {
  system.files[L"C:\\app\\inc.vmoptions"] = "-Dinc=1\n";
  set(keys::kVmOptions, "-include-options inc.vmoptions -Da=1 -include-options");
  EXPECT_EQ(settingsOptions(), (Strings{"-Dinc=1", "-Da=1", "-include-options"}));
}

// Each case puts the "after" include in a different top-level source, while the loop include
// starts it.
struct BudgetCase {
  const char* name;
  std::string settingsLine;
  std::string versionLine;
  std::vector<const wchar_t*> args;
  std::string defaultFile;
};

// An include chain that multiplies itself uses up the include budget of its
// line; every later top-level line still reads its own includes.
TEST_F(Assembly, EachTopLevelLineHasItsOwnIncludeBudget) {
  // Each read of loop.vmoptions includes itself twice, so the chain doubles until it exhausts the
  // 1000-file budget of the line that started it.
  system.files[L"C:\\app\\loop.vmoptions"] = "-include-options loop.vmoptions\n-include-options loop.vmoptions\n";
  system.files[L"C:\\app\\after.vmoptions"] = "-Dafter=1\n";
  set(keys::kJavaOptionArguments, "1");
  set(keys::kVersionOptionCount, "1");
  set(keys::versionPrefixKey(0), "");
  // Together with the empty prefix, "17" makes the version line apply in every case.
  selectedJvmVersion = "17";
  const BudgetCase cases[] = {
      {"next token of the settings line", "-include-options loop.vmoptions -include-options after.vmoptions", "", {}, ""},
      {"version-specific line", "-include-options loop.vmoptions", "-include-options after.vmoptions", {}, ""},
      {"-J argument", "-include-options loop.vmoptions", "", {L"-J-include-options after.vmoptions"}, ""},
      {"next line of the default file", "", "", {},
       "-include-options loop.vmoptions\n-include-options after.vmoptions\n"},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the log lets the "stopped" check see only this case's error line.
    log.lines.clear();
    set(keys::kVmOptions, c.settingsLine);
    set(keys::versionOptionKey(0), c.versionLine);
    // Only the last case puts anything in the default file; the others leave it empty so it adds
    // nothing.
    system.files[L"C:\\app\\myservice.vmoptions"] = c.defaultFile;
    ArgumentVector args;
    for (const wchar_t* a : c.args) args.append(a);
    Strings options = assemble(args);
    // after.vmoptions is read exactly once, which shows that the loop's exhausted budget did not
    // block the later top-level line.
    EXPECT_EQ(std::count(options.begin(), options.end(), "-Dafter=1"), 1);
    bool stopped = false;
    // A position of 0 means the log line begins with the error text.
    for (const auto& l : log.lines) stopped = stopped || l.find(L"ERROR: vmoptions includes more than 1000 files") == 0;
    EXPECT_TRUE(stopped);
  }
}

TEST_F(Assembly, JavaArgumentsOnlyWithTheirKey) {
  // "x" has no -J prefix and is never taken.
  ArgumentVector args = argumentsOf({L"-J-Xmx512m", L"x", L"-J-Xms64m", L"-J-classpath/a late.jar"});
  // Without kJavaOptionArguments every -J argument is ignored, including its class-path directive.
  EXPECT_EQ(settingsOptions(args), Strings{});
  set(keys::kJavaOptionArguments, "1");
  set(keys::kVmOptions, "-Dsettings=1");
  EXPECT_EQ(settingsOptions(args), (Strings{"-Dsettings=1", "-Xmx512m", "-Xms64m"}));
  // The "-J-classpath/a" directive went to overrides and not into the option list.
  EXPECT_EQ(overrides.appended, "late.jar");
}

struct LocaleCase {
  const char* name;
  std::vector<const wchar_t*> args;
  const char* locale;
  Strings expected;
};

// Only the last formatasdefault argument counts, and it is passed through as given. Any value
// other than "true", such as "false" or "x", adds the locale options after it, and "en" has no
// country, so only the language is added.
TEST_F(Assembly, FormatAsDefaultRules) {
  const LocaleCase cases[] = {
      {"last one wins, true adds no locale",
       {L"-Dsun.locale.formatasdefault=false", L"-Dsun.locale.formatasdefault=true"},
       "de_DE",
       {"-Dsun.locale.formatasdefault=true"}},
      {"false adds language and country",
       {L"-Dsun.locale.formatasdefault=false"},
       "de_DE",
       {"-Dsun.locale.formatasdefault=false", "-Duser.language=de", "-Duser.country=DE"}},
      {"a locale without country", {L"-Dsun.locale.formatasdefault=x"}, "en", {"-Dsun.locale.formatasdefault=x", "-Duser.language=en"}},
      {"no such argument", {L"-Dother=1"}, "de_DE", {}},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from no stored locale before splitting its own.
    clearStoredLocale();
    splitLocale(c.locale);
    ArgumentVector args;
    for (const wchar_t* a : c.args) args.append(a);
    EXPECT_EQ(settingsOptions(args), c.expected);
  }
}

// A -Xrs already in the settings satisfies the service rule, which then adds none and logs
// nothing.
TEST_F(Assembly, XrsForTheServiceOnlyOnce) {
  isServiceProcess = true;
  set(keys::kVmOptions, "-Xrs");
  Strings options = assemble();
  EXPECT_EQ(std::count(options.begin(), options.end(), "-Xrs"), 1);
  EXPECT_FALSE(log.contains(L"service: adding -Xrs"));

  // An option that only begins with -Xrs is another option.
  set(keys::kVmOptions, "\"-Xrs \"");
  options = assemble();
  // The quoted "-Xrs " is a different option, so the service rule still appends a real -Xrs, last
  // here.
  EXPECT_EQ(options.back(), "-Xrs");

  isServiceProcess = false;
  set(keys::kVmOptions, "");
  options = assemble();
  // Outside a service no -Xrs is added.
  EXPECT_EQ(std::count(options.begin(), options.end(), "-Xrs"), 0);
}

// Traced order: prepended, extraction *.jar in listing order (z before a, unsorted), then *.zip,
// then the user subfolder's *.jar, then the settings entry, then appended.
TEST_F(Assembly, ClassPathDirectivesAroundTheRest) {
  extractionDir = "C:\\t\\x_dir";
  system.existing = {"C:\\t\\x_dir", "C:\\t\\x_dir\\user", "C:\\app\\lib\\a.jar"};
  system.listings["C:\\t\\x_dir\\*.jar"] = {"z.jar", "a.jar"};
  system.listings["C:\\t\\x_dir\\*.zip"] = {"r.zip"};
  system.listings["C:\\t\\x_dir\\user\\*.jar"] = {"u.jar"};
  set(keys::kClassPath, "A1lib\\a.jar");
  overrides.prepended = "C:\\first.jar";
  overrides.appended = "C:\\last.jar";
  EXPECT_EQ(classPath(),
            "-Djava.class.path=C:\\first.jar;C:\\t\\x_dir\\z.jar;C:\\t\\x_dir\\a.jar;C:\\t\\x_dir\\r.zip;"
            "C:\\t\\x_dir\\user\\u.jar;C:\\app\\lib\\a.jar;C:\\last.jar");

  // A replacement takes the place of key 121 only.
  overrides.replacement = "C:\\only.jar";
  // The extraction scans and the prepended and appended parts stay in place around the
  // replacement.
  EXPECT_EQ(classPath(),
            "-Djava.class.path=C:\\first.jar;C:\\t\\x_dir\\z.jar;C:\\t\\x_dir\\a.jar;C:\\t\\x_dir\\r.zip;"
            "C:\\t\\x_dir\\user\\u.jar;C:\\only.jar;C:\\last.jar");
}

TEST_F(Assembly, NothingScannedWithoutExtraction) {
  set(keys::kClassPath, "A0x.jar");
  EXPECT_EQ(classPath(), "-Djava.class.path=C:\\app\\x.jar");
  // Without an extraction directory, no directory is listed at all.
  EXPECT_TRUE(system.listed.empty());
}

TEST_F(Assembly, StrandixRuntimeArchive) {
  // With flavour 'i', the class path is only the runtime archive under the installation directory;
  // no class-path key is set in this test.
  flavourLetter = 'i';
  set(keys::kInstallationDirectory, "C:\\Program Files\\App");
  EXPECT_EQ(classPath(), "-Djava.class.path=C:\\Program Files\\App\\.strandix\\sdxruntime.jar");
}

struct EmptyElementCase {
  const char* name;
  // An empty string and nullopt are different cases: "empty directives" sets all three to "" and
  // still gets a bare "-Djava.class.path=".
  std::optional<std::string> prepended, replacement, appended;
  std::string env;
  std::string expected;
};

// No separator ever makes an empty element: the JVM reads one as the current directory.
TEST_F(Assembly, NoEmptyClassPathElement) {
  const EmptyElementCase cases[] = {
      {"appended alone", std::nullopt, "", "C:\\x.jar", "", "-Djava.class.path=C:\\x.jar"},
      {"prepended ending in a separator", "C:\\p.jar;", std::nullopt, std::nullopt, "C:\\e.jar",
       "-Djava.class.path=C:\\p.jar;C:\\e.jar"},
      {"empty variable", std::nullopt, std::nullopt, "C:\\a.jar", "", "-Djava.class.path=C:\\a.jar"},
      {"empty directives", "", "", "", "", "-Djava.class.path="},
      {"doubled separator in a directive", "a;;b", "", std::nullopt, "", "-Djava.class.path=a;b"},
      {"trailing separators removed", std::nullopt, "C:\\r.jar;", std::nullopt, "", "-Djava.class.path=C:\\r.jar"},
      {"prepended beginning with a separator", ";C:\\pre.jar", "", std::nullopt, "",
       "-Djava.class.path=C:\\pre.jar"},
      {"replacement beginning with a separator", std::nullopt, ";C:\\r.jar", std::nullopt, "",
       "-Djava.class.path=C:\\r.jar"},
      {"appended with separators only", "C:\\p.jar", std::nullopt, ";;", "", "-Djava.class.path=C:\\p.jar"},
      {"variable beginning with a separator", "C:\\p.jar", std::nullopt, std::nullopt, ";C:\\x.jar",
       "-Djava.class.path=C:\\p.jar;C:\\x.jar"},
      {"doubled separator in a variable", std::nullopt, std::nullopt, std::nullopt, "C:\\a.jar;;C:\\b.jar",
       "-Djava.class.path=C:\\a.jar;C:\\b.jar"},
  };
  for (const EmptyElementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases set fields of overrides, so each case resets them before assigning its own.
    overrides = {};
    overrides.prepended = c.prepended;
    overrides.replacement = c.replacement;
    overrides.appended = c.appended;
    system.environment.clear();
    // The E0 entry reads this variable as optional, so an empty value adds nothing.
    system.setEnv("APP_CP", c.env);
    set(keys::kClassPath, "E0APP_CP");
    EXPECT_EQ(classPath(), c.expected);
  }
}

struct EntryCase {
  const char* name;
  std::string entries;
  std::string expected;  // class path, or empty when a failure is expected
  int failureKey;
  std::string failureArgument;
};

// Letters traced from the cases: E reads an environment variable, S scans a folder for *.jar then
// *.zip, and A and D resolve paths against C:\app. A 1 after the letter makes the entry required,
// and an unknown letter adds nothing.
TEST_F(Assembly, ClassPathEntries) {
  system.existing = {"C:\\app\\lib", "C:\\app\\a.jar", "C:\\app\\b.jar"};
  system.listings["C:\\app\\lib\\*.jar"] = {"one.jar"};
  system.listings["C:\\app\\lib\\*.zip"] = {"two.zip"};
  system.setEnv("QUOTED_CP", "\"C:\\lib\\x.jar\"");
  system.setEnv("TRAILING_CP", "C:\\y.jar;");
  system.setEnv("TWO_JARS", "a.jar;b.jar");
  const EntryCase cases[] = {
      {"E in quotes", "E1QUOTED_CP", "-Djava.class.path=C:\\lib\\x.jar", 0, ""},
      {"E ending in a separator", "E1TRAILING_CP;A0a.jar", "-Djava.class.path=C:\\y.jar;C:\\app\\a.jar", 0, ""},
      {"optional E unset", "E0NO_SUCH_VAR;A0a.jar", "-Djava.class.path=C:\\app\\a.jar", 0, ""},
      {"required E unset", "E1NO_SUCH_VAR", "", keys::kMsgClassPathVariableUnset, "NO_SUCH_VAR"},
      {"S scans jar then zip", "S1lib", "-Djava.class.path=C:\\app\\lib\\one.jar;C:\\app\\lib\\two.zip", 0, ""},
      {"optional S missing", "S0nolib;D0a.jar", "-Djava.class.path=C:\\app\\a.jar", 0, ""},
      {"required S missing", "S1nolib", "", keys::kMsgClassPathEntryMissing, "nolib"},
      {"missing optional A still added", "A0gone.jar", "-Djava.class.path=C:\\app\\gone.jar", 0, ""},
      {"required A missing", "A1gone.jar", "", keys::kMsgClassPathEntryMissing, "gone.jar"},
      {"A with several paths", "A1${TWO_JARS}", "-Djava.class.path=C:\\app\\a.jar;C:\\app\\b.jar", 0, ""},
      {"variables in the value", "A1${launcher:sys.launcherDirectory}b.jar", "-Djava.class.path=C:\\app\\b.jar", 0, ""},
      {"unknown letter adds nothing", "X0what;A0a.jar", "-Djava.class.path=C:\\app\\a.jar", 0, ""},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    set(keys::kClassPath, c.entries);
    std::string option;
    auto failure = buildClassPath(system, overrides, option);
    // A failureKey of 0 marks a case that must succeed with the given class path.
    if (c.failureKey == 0) {
      EXPECT_FALSE(failure.has_value());
      EXPECT_EQ(option, c.expected);
    } else {
      // An ASSERT failure ends the whole test, so later cases do not run after it.
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->messageKey, c.failureKey);
      EXPECT_EQ(failure->argument, c.failureArgument);
    }
  }
}

// The required A entry expands to two paths, and the missing gone.jar fails the entry even though
// a.jar exists.
TEST_F(Assembly, SeveralPathsInOneRequiredEntryMustAllExist) {
  system.existing = {"C:\\app\\a.jar"};
  system.setEnv("TWO_JARS", "a.jar;gone.jar");
  set(keys::kClassPath, "A1${TWO_JARS}");
  std::string option;
  auto failure = buildClassPath(system, overrides, option);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->messageKey, keys::kMsgClassPathEntryMissing);
}

}  // namespace
}  // namespace wendle

// The main-method argument protocol and the launch system properties.
#include <gtest/gtest.h>

#include "base/ConfigKeys.h"
#include "launch/LaunchFixture.h"
#include "windows/JavaVMLauncher.h"

namespace wendle {
namespace {

using test::argumentsOf;
using U16s = std::vector<std::u16string>;

class MainArguments : public test::LaunchFixture {
 protected:
  // Returns the UTF-16 main-method arguments for the fixture's fake system, whose module sits in
  // C:\app\. The tests show the first five entries are fixed slots: a flag, the main class, the
  // stdout path, the stderr path and the append-redirect flag. The arguments follow from index 5
  // on.
  U16s build(const ArgumentVector& args) { return buildMainArguments(system, args); }
};

// The error of a failed VM creation names the runtime's home as a plain path
// and the code, in message 3010 or, without it, in the built-in text.
TEST_F(MainArguments, VmNotCreatedTextNamesThePlainHomeAndTheCode) {
  // Each case pairs a java executable with the home expected in the text. The home is the folder
  // above bin, so C:\bin\java.exe gives the drive root C:\.
  struct Case {
    const char* javaExe;
    const wchar_t* home;
  } cases[] = {
      {"C:\\Program Files\\Java8\\bin\\java.exe", L"C:\\Program Files\\Java8"},
      {"c:\\jdk\\jre\\bin\\javaw.exe", L"c:\\jdk\\jre"},
      {"C:\\bin\\java.exe", L"C:\\"},
  };
  for (const Case& c : cases) {
    // Each round records a new runtime, so the text must follow the latest recorded executable
    // rather than an earlier one.
    recordSelectedJvm(c.javaExe, "1.8.0_66");
    EXPECT_EQ(vmNotCreatedText(system, -6),
              L"The Java virtual machine could not be created with the Java runtime in " + std::wstring(c.home) +
                  L" (error -6).")
        << c.javaExe;
  }
  configStore().messages[keys::kMsgVmNotCreated] = L"{1}: {0} / {0} {1}";
  EXPECT_EQ(vmNotCreatedText(system, -4), L"-4: C:\\ / {0} {1}");
}

// With launcher kind 4 and these settings, the first slot reads false. The configured "a b" is
// split into two arguments and lands after the first command-line argument, MySvc, and before
// -verbose.
TEST_F(MainArguments, ServiceChildExample) {
  set(keys::kMainClass, "com.example.MySvc");
  set(keys::kProgramArguments, "a b");
  set(keys::kLauncherKind, "4");
  EXPECT_EQ(build(argumentsOf({L"MySvc", L"-verbose"})),
            (U16s{u"false", u"com.example.MySvc", u"", u"", u"false", u"MySvc", u"a", u"b", u"-verbose"}));
}

TEST_F(MainArguments, FlagsAndEmptyVector) {
  set(keys::kLauncherKind, "1");
  set(keys::kAppendRedirect, "1");
  // Launcher kind 1 turns the first slot to true and kAppendRedirect turns the fifth to true. With
  // no arguments only the five slots remain.
  EXPECT_EQ(build(ArgumentVector()), (U16s{u"true", u"", u"", u"", u"true"}));
}

TEST_F(MainArguments, JavaOptionArgumentsLeftOutAfterTheFirst) {
  set(keys::kJavaOptionArguments, "1");
  // With kJavaOptionArguments on, the leading -J-Xmx1g is kept. The later -J-Xmx1g and the
  // -Dsun.locale option are dropped, while x and y pass through.
  EXPECT_EQ(build(argumentsOf({L"-J-Xmx1g", L"x", L"-J-Xmx1g", L"-Dsun.locale.formatasdefault=true", L"y"})),
            (U16s{u"false", u"", u"", u"", u"false", u"-J-Xmx1g", u"x", u"y"}));
  set(keys::kJavaOptionArguments, "0");
  // With the setting off, a -J argument after the first is an ordinary argument.
  EXPECT_EQ(build(argumentsOf({L"s", L"-J-Xmx1g"})), (U16s{u"false", u"", u"", u"", u"false", u"s", u"-J-Xmx1g"}));
}

struct RedirectCase {
  const char* name;
  const char* setting;
  std::u16string expected;
};

TEST_F(MainArguments, RedirectPaths) {
  // The launcher variable expands to C:\app\. A relative name is joined to the module's directory
  // C:\app\. A bare $HOME without braces reaches the Java side unchanged.
  const RedirectCase cases[] = {
      {"launcher directory variable", "${launcher:sys.launcherDirectory}out.log", u"C:\\app\\out.log"},
      {"relative", "logs\\out.log", u"C:\\app\\logs\\out.log"},
      {"a reference for the Java side", "$HOME/out.log", u"$HOME/out.log"},
  };
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    set(keys::kRedirectStdout, "1");
    set(keys::kStdoutFile, c.setting);
    set(keys::kRedirectStderr, "1");
    set(keys::kStderrFile, "D:\\err.log");
    // Slot 2 holds the stdout file and slot 3 the stderr file. The absolute D:\err.log comes
    // through as written.
    U16s args = build(ArgumentVector());
    EXPECT_EQ(args[2], c.expected);
    EXPECT_EQ(args[3], u"D:\\err.log");
  }
}

TEST_F(MainArguments, TextStaysUtf16) {
  // With no messages, nothing but the arguments themselves feeds the text, so only their UTF-16
  // form is checked.
  configStore().messages.clear();
  ArgumentVector args;
  args.append(L"Dienst-\u00e4\u4e2d");
  args.append(L"\U0001F600");  // one unit on Linux, a surrogate pair on Windows
  U16s out = build(args);
  EXPECT_EQ(out[5], u"Dienst-\u00e4\u4e2d");
  EXPECT_EQ(out[6], u"\U0001F600");
}

TEST_F(MainArguments, ConfiguredArgumentsExpandedAndSplit) {
  system.setEnv("APP_MODE", "fast mode");
  set(keys::kProgramArguments, "--mode \"${APP_MODE}\" 'x y'");
  U16s out = build(argumentsOf({L"first"}));
  EXPECT_EQ(U16s(out.begin() + 5, out.end()), (U16s{u"first", u"--mode", u"fast mode", u"x y"}));
}

class LaunchProperties : public test::LaunchFixture {};

TEST_F(LaunchProperties, OrderAndConditions) {
  LaunchPropertyInputs in;
  // Every conditional input is filled, so all nine properties appear in their fixed order.
  in.semaphoreName = "Local\\C__app_myservice.exe";
  in.modulePath = "C:\\app\\myservice.exe";
  in.path = "C:\\jre\\bin;C:\\Windows\\system32";
  in.consoleCodepage = 850;
  // Flavour letter i yields the isStrandix property; the service flag yields isService.
  flavourLetter = 'i';
  isServiceProcess = true;
  extractionDir = "C:\\tmp\\x_dir";
  unextractedPosition = 12345;
  // The console code page 850 is written with a cp prefix, and the extraction directory becomes
  // tempDir.
  EXPECT_EQ(launchSystemProperties(in), (std::vector<std::string>{
                                            "-Dwendle.semaphoreName=Local\\C__app_myservice.exe",
                                            "-Dwendle.isStrandix=true",
                                            "-Dwendle.isService=true",
                                            "-Dwendle.moduleName=C:\\app\\myservice.exe",
                                            "-Dsun.java.command=C:\\app\\myservice.exe",
                                            "-Dwendle.tempDir=C:\\tmp\\x_dir",
                                            "-Dwendle.unextractedPosition=12345",
                                            "-Djava.library.path=C:\\jre\\bin;C:\\Windows\\system32",
                                            "-Dwendle.consoleCodepage=cp850",
                                        }));
}

TEST_F(LaunchProperties, ConditionalOnesLeftOut) {
  LaunchPropertyInputs in;
  in.modulePath = "C:\\a.exe";
  // Without a semaphore name, flavour, service flag or code page, four properties drop out, and
  // five stay.
  in.manpathSet = true;
  in.path = std::string(20000, 'p');  // the whole PATH, however long
  std::vector<std::string> p = launchSystemProperties(in);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0], "-Dwendle.moduleName=C:\\a.exe");
  // The temp directory property stays even when its value is empty.
  EXPECT_EQ(p[2], "-Dwendle.tempDir=");
  EXPECT_EQ(p[4], "-Djava.library.path=" + in.path);
}

TEST_F(LaunchProperties, LauncherClassByFlavour) {
  EXPECT_EQ(launcherClassName(), "com/wendle/runtime/WinLauncher");
  // Flavour letter 0 keeps the wendle class, while i switches to the strandix package.
  flavourLetter = 'i';
  EXPECT_EQ(launcherClassName(), "com/strandix/runtime/launcher/WinLauncher");
}

}  // namespace
}  // namespace wendle

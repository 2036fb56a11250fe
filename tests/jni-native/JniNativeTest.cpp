// The JVM launch against a real JVM: libjvm.so loaded with dlopen, created
// with our JavaVMInitArgs, the Java-side launcher called with the argument
// protocol through our JNI declarations, exceptions described, and the VM
// destroyed after main. A process holds one JVM in its life, so every case
// runs in a child process of its own.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/ConfigKeys.h"
#include "launch/LaunchFixture.h"
#include "windows/JavaVMLauncher.h"

namespace wendle {
namespace {

using test::argumentsOf;

// Log lines go to standard output with one write each, so they interleave in
// order with what the Java side prints there.
class StdoutLog : public LogBackend {
 public:
  bool enabled() override { return true; }
  void writeLine(const std::wstring& text, bool isError) override {
    std::string line = isError ? "ERROR: " : "";
    for (wchar_t c : text) line += c < 0x80 ? static_cast<char>(c) : '?';
    line = "log: " + line + "\n";
    ssize_t ignored = write(1, line.data(), line.size());
    (void)ignored;
  }
};

struct ChildRun {
  int exitCode = -1;
  std::string out;  // log lines and the application's standard output
  std::string err;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs body in a child process with its standard output and error in files;
// the body's result is the child's exit code.
ChildRun inChild(const std::function<int()>& body) {
  char dir[] = "/tmp/wendle-jni-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  std::string out = std::string(dir) + "/out", err = std::string(dir) + "/err";
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    StdoutLog log;
    setLogBackend(&log);
    int code = body();
    fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ChildRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readAll(out);
  run.err = readAll(err);
  unlink(out.c_str());
  unlink(err.c_str());
  rmdir(dir);
  return run;
}

CreateJavaVMFunction loadJvm() {
  void* lib = dlopen(WENDLE_LIBJVM, RTLD_NOW | RTLD_GLOBAL);
  if (lib == nullptr) return nullptr;
  return reinterpret_cast<CreateJavaVMFunction>(dlsym(lib, "JNI_CreateJavaVM"));
}

class RealJvm : public test::LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    isServiceProcess = false;
    noRedirect = true;
    set(keys::kMainClass, "com.wendle.tests.jni.NativeApp");
    set(keys::kVmOptions, std::string("-Xcheck:jni -Djni.test.property=set -Xss2m \"-classpath ") + WENDLE_RUNTIME_JAR + ":" +
                               WENDLE_JNI_APP_JAR + "\"");
  }

  // runJvm in a child: 0 when it returned true, 1 when false, 2 + key on a failure.
  // -Xcheck:jni (in the settings line) reports any call the standard forbids.
  ChildRun launch(const ArgumentVector& args) {
    ChildRun run = inChild([&] {
      setLogBackend(nullptr);
      StdoutLog log;
      setLogBackend(&log);
      CreateJavaVMFunction entry = loadJvm();
      if (entry == nullptr) return 99;
      std::optional<LaunchFailure> failure;
      std::vector<std::string> properties = {"-Dwendle.moduleName=/tmp/app.exe"};
      bool ok = runJvm(system, entry, properties, args, true, failure);
      if (failure) {
        std::printf("failure %d\n", failure->messageKey);
        return 2;
      }
      return ok ? 0 : 1;
    });
    EXPECT_EQ(run.out.find("WARNING in native method"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("WARNING in native method"), std::string::npos) << run.err;
    return run;
  }

  static size_t at(const std::string& text, const std::string& what) {
    size_t p = text.find(what);
    EXPECT_NE(p, std::string::npos) << "missing: " << what << "\nin:\n" << text;
    return p;
  }
};

TEST_F(RealJvm, MainReceivesTheArgumentProtocol) {
  set(keys::kProgramArguments, "configured \"two words\"");
  ChildRun run = launch(argumentsOf({L"Gr\u00fc\u00dfe-\u4e2d", L"last"}));
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  // WinLauncher takes the five leading elements off; the application sees the rest.
  at(run.out, "app arg 0: Gr\\u00fc\\u00dfe-\\u4e2d");
  at(run.out, "app arg 1: configured");
  at(run.out, "app arg 2: two words");
  at(run.out, "app arg 3: last");
  at(run.out, "property: set");
  at(run.out, "splash: none");
  at(run.out, "log: param 5: Gr?\?e-?");
  EXPECT_LT(at(run.out, "log: calling main"), at(run.out, "main ends"));
  EXPECT_LT(at(run.out, "main ends"), at(run.out, "log: launch done"));
}

TEST_F(RealJvm, DestroyWaitsForANonDaemonThread) {
  ChildRun run = launch(argumentsOf({L"thread"}));
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  size_t destroy = at(run.out, "log: dest JVM");
  size_t worker = at(run.out, "worker done");
  size_t done = at(run.out, "log: launch done");
  EXPECT_LT(at(run.out, "main ends"), destroy);
  EXPECT_LT(destroy, worker);
  EXPECT_LT(worker, done);
}

TEST_F(RealJvm, ThrowingMainIsDescribed) {
  ChildRun run = launch(argumentsOf({L"throw"}));
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  size_t occurred = at(run.out, "log: ERROR: an exception occurred");
  size_t text = at(run.out, "log: ERROR: java.lang.IllegalStateException: boom ?");
  size_t failed = at(run.out, "log: ERROR: could not call main");
  EXPECT_LT(occurred, text);
  EXPECT_LT(text, failed);
  at(run.err, "java.lang.IllegalStateException: boom");
  at(run.err, "\tat com.wendle.tests.jni.NativeApp.main");
  EXPECT_EQ(run.out.find("log: dest JVM"), std::string::npos);
}

TEST_F(RealJvm, SplashSettingsReachTheJavaSide) {
  set(keys::kSplashEnabled, "1");
  set(keys::kSplashCall, "1");
  set(keys::kSplashArg3, "Loading");
  set(keys::kSplashArg4, "12");
  set(keys::kSplashArg14, "77");
  ChildRun run = launch(argumentsOf({}));
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  at(run.out, "splash: Loading 12 77");
}

TEST_F(RealJvm, MissingLauncherClassEndsTheLaunch) {
  set(keys::kVmOptions, std::string("-classpath ") + WENDLE_JNI_APP_JAR);
  ChildRun run = launch(argumentsOf({}));
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  at(run.out, "log: ERROR: could not find main class");
  at(run.out, "failure " + std::to_string(keys::kMsgMainClassMissing));
}

}  // namespace
}  // namespace wendle

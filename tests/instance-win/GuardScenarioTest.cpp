// The single-instance guard seen from outside: launcher copies run as separate
// processes, some of them kept running in the stand-in runtime's main (which
// reads standard input until the line "0"), others meeting semaphores and
// process-id values that the test itself holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/ConfigKeys.h"
#include "base/win/Handles.h"
#include "instance-win/InstanceTestSupport.h"
#include "support/Scenario.h"

#ifndef WENDLE_STANDIN_JVM_DLL
#error "WENDLE_STANDIN_JVM_DLL must name the stand-in jvm.dll"
#endif

namespace wendle::test {
namespace {

UniqueHandle holdSemaphore(const std::string& name) {
  return UniqueHandle(CreateSemaphoreA(nullptr, 1, 1, name.c_str()));
}

// The directory named by a run's "Temp dir3: " line.
std::wstring extractionDirOf(const RunResult& r) {
  for (const std::wstring& l : r.logLines())
    if (l.rfind(L"Temp dir3: ", 0) == 0) return l.substr(11);
  return L"";
}

// A launcher started without waiting for it: its standard input is a pipe that
// stop() answers with "0", its log and the stand-in's record go to its own folder.
class LiveInstance {
 public:
  LiveInstance(const std::wstring& exe, const std::wstring& folder) : folder_(folder) {
    CreateDirectoryW(folder_.c_str(), nullptr);
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return;
    UniqueHandle childInput(readEnd);
    input_.reset(writeEnd);
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    UniqueHandle nul(
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr));

    std::wstring env;
    if (wchar_t* block = GetEnvironmentStringsW()) {
      for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
        std::wstring entry = p;
        for (const wchar_t* own : {L"TMP=", L"TEMP=", L"WENDLE_LOG=", L"STRANDIX_LOG=", L"WENDLE_STANDIN_JVM"})
          if (_wcsnicmp(entry.c_str(), own, wcslen(own)) == 0) entry.clear();
        if (!entry.empty()) env += entry + L'\0';
      }
      FreeEnvironmentStringsW(block);
    }
    env += L"TMP=" + folder_ + L'\0' + L"TEMP=" + folder_ + L'\0' + L"WENDLE_LOG=yes" + L'\0' +
           L"WENDLE_STANDIN_JVM=main-stdin" + L'\0' + L"WENDLE_STANDIN_JVM_RECORD=" + recordPath() + L'\0' + L'\0';

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childInput.get();
    si.hStdOutput = nul.get();
    si.hStdError = nul.get();
    std::wstring commandLine = L"\"" + exe + L"\" /run";
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, env.data(), folder_.c_str(), &si, &pi))
      return;
    process_.reset(pi.hProcess);
    CloseHandle(pi.hThread);
    pid_ = pi.dwProcessId;
  }
  ~LiveInstance() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
      stop();
      if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.get(), 0xDEAD);
    }
  }

  DWORD pid() const { return pid_; }
  std::wstring recordPath() const { return folder_ + L"\\record.txt"; }
  std::vector<std::wstring> record() const { return linesOf(fromUtf8(readFileBytes(recordPath()))); }

  // Waits until the stand-in's main runs (the instance is past the guard);
  // false when the process ended first or never got there.
  bool waitUntilInMain() {
    for (int i = 0; i < 600 && process_; ++i) {
      if (hasLineStartingWith(record(), L"call com/wendle/runtime/WinLauncher.main")) return true;
      if (WaitForSingleObject(process_.get(), 100) != WAIT_TIMEOUT) return false;
    }
    return false;
  }
  bool running() const { return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

  // Sends the stop line and returns the exit code.
  DWORD stop() {
    DWORD done = 0;
    if (input_) WriteFile(input_.get(), "0\n", 2, &done, nullptr);
    input_.reset();
    DWORD code = 0xFFFFFFFFu;
    if (process_ && WaitForSingleObject(process_.get(), 60000) == WAIT_OBJECT_0)
      GetExitCodeProcess(process_.get(), &code);
    return code;
  }

 private:
  std::wstring folder_;
  UniqueHandle process_;
  UniqueHandle input_;
  DWORD pid_ = 0;
};

class GuardScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    // A runtime the relative pass accepts without running java.exe: an empty
    // java.exe beside the stand-in's bin\server\jvm.dll.
    std::wstring rt = scenario_.path(L"rt");
    CreateDirectoryW(rt.c_str(), nullptr);
    CreateDirectoryW((rt + L"\\bin").c_str(), nullptr);
    CreateDirectoryW((rt + L"\\bin\\server").c_str(), nullptr);
    ASSERT_TRUE(writeFileBytes(rt + L"\\bin\\java.exe", ""));
    ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_JVM_DLL).c_str(), (rt + L"\\bin\\server\\jvm.dll").c_str(), FALSE));
    runtime_ = ansi(rt);
  }
  void TearDown() override {
    for (const std::string& key : keys_) deletePid(key);
  }

  payload::Payload guarded(bool single, bool global = false) {
    payload::Payload p = basePayload();
    p.files = {{"a.jar", "AAAA"}};
    p.addFileSettings(keys::kEmbeddedFileCount, keys::kEmbeddedFileNames);
    p.settings.emplace_back(keys::kJvmLocations, "B" + runtime_);
    p.settings.emplace_back(keys::kSingleInstance, single ? "1" : "0");
    p.settings.emplace_back(keys::kGlobalSemaphore, global ? "1" : "0");
    return p;
  }
  // Builds the launcher and remembers its key so that its process-id value is removed afterwards.
  std::wstring build(const payload::Payload& p, const std::wstring& name) {
    std::wstring exe = scenario_.buildLauncher(p, name);
    keys_.push_back(instanceKeyOf(exe));
    return exe;
  }
  RunResult runWithRecord(const std::wstring& exe, const std::wstring& arguments = L"/run") {
    RunOptions options;
    options.env[L"WENDLE_STANDIN_JVM_RECORD"] = recordPath();
    options.env[L"WENDLE_STANDIN_JVM"] = std::nullopt;
    DeleteFileW(recordPath().c_str());
    return scenario_.run(exe, arguments, options);
  }
  std::wstring recordPath() const { return scenario_.path(L"record.txt"); }
  std::vector<std::wstring> record() const { return linesOf(fromUtf8(readFileBytes(recordPath()))); }

  Scenario scenario_;
  std::string runtime_;
  std::vector<std::string> keys_;
};

// Numbers held by other instances are passed over; the name reaches the Java side.
TEST_F(GuardScenario, NumberedSchemeTakesTheLowestFreeNumber) {
  struct Case {
    bool global;
    std::vector<int> held;
    int expected;
  } cases[] = {{false, {}, 0}, {false, {0, 1}, 2}, {false, {0, 2}, 1}, {true, {0}, 1}};
  std::wstring exe = build(guarded(false, false), L"numbered app.exe");
  std::wstring globalExe = build(guarded(false, true), L"numbered global.exe");
  for (const Case& c : cases) {
    std::wstring launcher = c.global ? globalExe : exe;
    std::string base = (c.global ? "Global\\" : "Local\\") + sanitised(instanceKeyOf(launcher));
    std::vector<UniqueHandle> held;
    for (int n : c.held) held.push_back(holdSemaphore(base + std::to_string(n)));
    // The other namespace's objects are distinct: holding them changes nothing.
    std::string other = (c.global ? "Local\\" : "Global\\") + sanitised(instanceKeyOf(launcher));
    UniqueHandle otherZero = holdSemaphore(other + "0");

    RunResult r = runWithRecord(launcher);
    std::string name = base + std::to_string(c.expected);
    EXPECT_EQ(r.exitCode, 0u) << toUtf8(r.log);
    EXPECT_TRUE(hasLineStartingWith(r.logLines(), L"semaphore name " + widened(name) + L", code 0, value "))
        << name << "\n"
        << toUtf8(r.log);
    EXPECT_TRUE(hasLineStartingWith(record(), L"option -Dwendle.semaphoreName=" + widened(name)))
        << fromUtf8(readFileBytes(recordPath())).size();
    EXPECT_FALSE(r.logHasLine(L"single instance mode"));
  }
}

// The key is the lower-cased path: the same launcher started through an
// upper-case path meets the semaphores of its lower-case key.
TEST_F(GuardScenario, SamePathInOtherLetterCaseIsTheSameInstance) {
  std::wstring exe = build(guarded(false), L"Case App.exe");
  std::string base = "Local\\" + sanitised(instanceKeyOf(exe));
  UniqueHandle zero = holdSemaphore(base + "0");
  std::wstring upper = exe;
  CharUpperW(upper.data());
  RunResult r = runWithRecord(upper);
  // The launcher saw its path in another letter case (Wine keeps the case of
  // some components as given and takes others from the disk).
  std::wstring started = r.logLines().empty() ? L"" : r.logLines()[0];
  std::wstring seen = started.substr(0, started.rfind(L" at ")).substr(std::wstring(L"Started executable ").size());
  EXPECT_EQ(_wcsicmp(seen.c_str(), exe.c_str()), 0) << toUtf8(started);
  EXPECT_NE(seen, exe);
  EXPECT_TRUE(hasLineStartingWith(r.logLines(), L"semaphore name " + widened(base) + L"1, code 0, value "))
      << toUtf8(r.log);
}

// In a double-byte code page a character of the launcher's directory may end
// in the byte 0x5C: it stays in the name, only real separators become '_'.
TEST_F(GuardScenario, DoubleByteDirectoryKeepsItsCharactersInTheName) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932 (LC_ALL=ja_JP.UTF-8)";
  const std::wstring folder = L"\u8868";  // its second byte in 932 is 0x5C
  ASSERT_EQ(ansi(folder), "\x95\x5C");
  CreateDirectoryW(scenario_.path(folder).c_str(), nullptr);
  // Built under an ASCII name and moved: the payload writer takes its paths as UTF-8.
  std::wstring built = scenario_.buildLauncher(guarded(false), L"App.exe");
  ASSERT_FALSE(built.empty());
  std::wstring exe = scenario_.path(folder + L"\\App.exe");
  ASSERT_TRUE(MoveFileW(built.c_str(), exe.c_str()));
  keys_.push_back(instanceKeyOf(exe));
  std::string name = "Local\\" + sanitised(instanceKeyOf(exe)) + "0";
  ASSERT_NE(name.find("\x95\x5C_app.exe0"), std::string::npos);
  RunResult r = runWithRecord(exe);
  EXPECT_EQ(r.exitCode, 0u) << toUtf8(r.log);
  EXPECT_TRUE(hasLineStartingWith(r.logLines(), L"semaphore name " + widened(name) + L", code 0, value "))
      << toUtf8(r.log);
}

// Three live instances of one executable hold 0, 1 and 2 under the same prefix.
TEST_F(GuardScenario, ThreeRunningInstancesHoldZeroOneAndTwo) {
  std::wstring exe = build(guarded(false), L"three.exe");
  std::string base = "Local\\" + sanitised(instanceKeyOf(exe));
  std::vector<std::unique_ptr<LiveInstance>> live;
  for (int n = 0; n < 3; ++n) {
    live.push_back(std::make_unique<LiveInstance>(exe, scenario_.path(L"live" + std::to_wstring(n))));
    ASSERT_TRUE(live.back()->waitUntilInMain()) << n;
    EXPECT_TRUE(hasLineStartingWith(live.back()->record(),
                                    L"option -Dwendle.semaphoreName=" + widened(base + std::to_string(n))))
        << n;
  }
  // The first ends: its number is free for the next start, the others keep theirs.
  EXPECT_EQ(live[0]->stop(), 0u);
  RunResult r = runWithRecord(exe);
  EXPECT_TRUE(hasLineStartingWith(r.logLines(), L"semaphore name " + widened(base) + L"0, code 0, value "))
      << toUtf8(r.log);
  for (int n = 1; n < 3; ++n) EXPECT_EQ(live[n]->stop(), 0u);
}

// A running first instance: the second start finds it, names its id, removes
// its own extraction directory and ends with 0 without looking for a runtime.
TEST_F(GuardScenario, SecondStartOfARunningSingleInstanceEnds) {
  std::wstring exe = build(guarded(true), L"single.exe");
  std::string key = instanceKeyOf(exe);
  LiveInstance first(exe, scenario_.path(L"first"));
  ASSERT_TRUE(first.waitUntilInMain());
  EXPECT_EQ(readPid(key), first.pid());
  EXPECT_TRUE(hasLineStartingWith(first.record(), L"option -Dwendle.semaphoreName=Local\\" + widened(sanitised(key))));

  RunResult second = runWithRecord(exe);
  EXPECT_EQ(second.exitCode, 0u);
  std::vector<std::wstring> lines = second.logLines();
  auto at = [&](const std::wstring& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
    return -1L;
  };
  long mode = at(L"single instance mode");
  long name = at(L"semaphore name Local\\" + widened(sanitised(key)) + L", code 183, value ");
  long other = -1, exiting = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == L"other pid " + std::to_wstring(first.pid())) other = static_cast<long>(i);
    if (lines[i] == L"exiting") exiting = static_cast<long>(i);
  }
  EXPECT_GE(mode, 0) << toUtf8(second.log);
  EXPECT_GT(name, mode);
  EXPECT_GT(other, name);
  EXPECT_GT(exiting, other);
  EXPECT_EQ(at(L"Searching for a JVM"), -1L);
  EXPECT_EQ(at(L"found window"), -1L);  // raising is off
  std::wstring dir = extractionDirOf(second);
  ASSERT_FALSE(dir.empty()) << toUtf8(second.log);
  EXPECT_FALSE(pathExists(dir));
  EXPECT_FALSE(pathExists(recordPath()));  // no runtime was loaded
  // The refused start leaves the running instance and its record alone.
  EXPECT_TRUE(first.running());
  EXPECT_EQ(readPid(key), first.pid());
  EXPECT_EQ(first.stop(), 0u);
}

// The semaphore exists but no id is recorded yet: the second start waits for
// it, and ends with 0 whether it appears or not.
TEST_F(GuardScenario, SecondStartBeforeTheIdIsWrittenWaitsForIt) {
  std::wstring exe = build(guarded(true), L"early.exe");
  std::string key = instanceKeyOf(exe);
  UniqueHandle first = holdSemaphore("Local\\" + sanitised(key));

  deletePid(key);
  RunResult never = runWithRecord(exe);
  EXPECT_EQ(never.exitCode, 0u);
  EXPECT_TRUE(never.logHasLine(L"other pid 0")) << toUtf8(never.log);
  EXPECT_TRUE(never.logHasLine(L"exiting"));
  EXPECT_FALSE(never.logContains(L"Searching for a JVM"));

  // The id appears while the second start is waiting (or before it looks).
  std::thread writer([&] {
    Sleep(1000);
    writePid(key, 4242);
  });
  RunResult late = runWithRecord(exe);
  writer.join();
  EXPECT_EQ(late.exitCode, 0u);
  EXPECT_TRUE(late.logHasLine(L"other pid 4242")) << toUtf8(late.log);
}

// Instances are told apart by their full path: a copy elsewhere runs, and
// records its own id under its own key.
TEST_F(GuardScenario, CopyInAnotherDirectoryIsNotRefused) {
  payload::Payload p = guarded(true);
  std::wstring exe = build(p, L"copy.exe");
  CreateDirectoryW(scenario_.path(L"elsewhere").c_str(), nullptr);
  std::wstring copy = build(p, L"elsewhere\\copy.exe");
  LiveInstance first(exe, scenario_.path(L"first"));
  ASSERT_TRUE(first.waitUntilInMain());

  RunResult r = runWithRecord(copy);
  std::string copyKey = instanceKeyOf(copy);
  EXPECT_EQ(r.exitCode, 0u) << toUtf8(r.log);
  EXPECT_TRUE(
      hasLineStartingWith(r.logLines(), L"semaphore name Local\\" + widened(sanitised(copyKey)) + L", code 0, value "))
      << toUtf8(r.log);
  EXPECT_FALSE(r.logContains(L"other pid"));
  EXPECT_TRUE(hasLineStartingWith(record(), L"call com/wendle/runtime/WinLauncher.main"));
  DWORD copyPid = readPid(copyKey);
  EXPECT_NE(copyPid, 0u);
  EXPECT_NE(copyPid, first.pid());
  EXPECT_EQ(readPid(instanceKeyOf(exe)), first.pid());
  EXPECT_EQ(first.stop(), 0u);
}

}  // namespace
}  // namespace wendle::test

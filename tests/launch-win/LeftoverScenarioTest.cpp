// What starts leave in the temporary folder: launcher copies with an embedded
// file run against the stand-in runtime, so that each start makes an
// extraction directory and its reserved file, and the next start removes
// those of ended starts of the same executable, and nothing else.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "base/ConfigKeys.h"
#include "support/Scenario.h"

namespace wendle::test {
namespace {

using Names = std::vector<std::wstring>;

bool startsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() &&
         CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

class Leftovers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pathExists(hostPath(WENDLE_STANDIN_JAVA_EXE))) GTEST_SKIP() << "no stand-in java.exe built";
    std::wstring home = sc_.path(L"jre");
    for (const std::wstring& d : {home, home + L"\\bin", home + L"\\bin\\server"}) CreateDirectoryW(d.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_JAVA_EXE).c_str(), (home + L"\\bin\\java.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(hostPath(WENDLE_STANDIN_JVM_DLL).c_str(), (home + L"\\bin\\server\\jvm.dll").c_str(), FALSE));
    ASSERT_TRUE(writeFileBytes(home + L"\\bin\\java.cfg", "openjdk version \"17.0.9\"\n"));
    payload::Payload p = basePayload();
    p.settings.emplace_back(keys::kMainClass, "com.example.Main");
    p.files = {{"app.jar", "jar"}, {"lib\\native.dll", "dll"}};
    p.addFileSettings(keys::kEmbeddedFileCount, keys::kEmbeddedFileNames);
    a_ = sc_.buildLauncher(p, L"a.exe");
    b_ = sc_.buildLauncher(p, L"b.exe");
    ASSERT_FALSE(a_.empty());
    ASSERT_FALSE(b_.empty());
    CreateDirectoryW(sc_.tempDir().c_str(), nullptr);
  }

  RunOptions options(const std::wstring& record, const std::string& words = "") {
    RunOptions o;
    o.env[L"WENDLE_JAVA_HOME"] = sc_.path(L"jre");
    o.env[L"WENDLE_STANDIN_JVM_RECORD"] = sc_.path(record);
    o.env[L"WENDLE_STANDIN_JVM"] = fromUtf8(words);
    o.env[L"WENDLE_STANDIN_JVM_RELEASE"] = sc_.path(L"release");
    return o;
  }

  // A start that ends normally; returns its extraction directory.
  std::wstring start(const std::wstring& exe) {
    DeleteFileW(sc_.path(L"record.txt").c_str());
    RunResult r = sc_.run(exe, L"/run", options(L"record.txt"));
    EXPECT_EQ(r.exitCode, 0u) << toUtf8(r.log);
    return extractionDirOf(L"record.txt");
  }

  // The extraction directory a start handed to the VM, from its record (a
  // log may be another start's while two run).
  std::wstring extractionDirOf(const std::wstring& record) const {
    const std::string option = "option -Dwendle.tempDir=";
    std::string text = readFileBytes(sc_.path(record));
    size_t at = text.find(option);
    if (at == std::string::npos) return L"";
    at += option.size();
    return fromUtf8(text.substr(at, text.find('\n', at) - at));
  }

  // A start whose main waits for the release file, run on a thread; returns
  // its process id once main runs (0 when it never got there).
  DWORD startWaiting(const std::wstring& exe, RunResult& result, std::thread& runner, const std::wstring& record) {
    RunOptions o = options(record, "main-wait");
    runner = std::thread([this, exe, o, &result] { result = sc_.run(exe, L"/run", o); });
    for (int i = 0; i < 3000; ++i) {
      std::string text = readFileBytes(sc_.path(record));
      size_t at = text.find("main waiting ");
      if (at != std::string::npos) return static_cast<DWORD>(std::stoul(text.substr(at + 13)));
      Sleep(20);
    }
    return 0;
  }

  // The full paths in the temporary folder whose names begin with "wdl".
  Names leftovers() const {
    Names out;
    for (const std::wstring& name : listDir(sc_.tempDir()))
      if (startsWithNoCase(name, L"wdl")) out.push_back(sc_.tempDir() + L"\\" + name);
    std::sort(out.begin(), out.end());
    return out;
  }

  // What one start leaves: its directory and the reserved file it is named after.
  static Names pairOf(const std::wstring& dir) {
    return {dir.substr(0, dir.rfind(L"_dir")), dir};
  }

  static Names joined(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
  }

  Scenario sc_;
  std::wstring a_, b_;
};

TEST_F(Leftovers, TwentyStartsLeaveOnlyTheLast) {
  std::wstring last;
  for (int i = 0; i < 20; ++i) last = start(a_);
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(leftovers(), pairOf(last));
  EXPECT_TRUE(pathExists(last + L"\\lib\\native.dll"));
}

TEST_F(Leftovers, AnotherExecutablesDirectorySurvives) {
  std::wstring ofB = start(b_);
  std::wstring ofA = start(a_);
  EXPECT_EQ(leftovers(), joined(pairOf(ofB), pairOf(ofA)));
  std::wstring nextOfB = start(b_);
  EXPECT_EQ(leftovers(), joined(pairOf(ofA), pairOf(nextOfB)));
}

TEST_F(Leftovers, ARunningInstancesDirectorySurvives) {
  RunResult first;
  std::thread runner;
  DWORD pid = startWaiting(a_, first, runner, L"first.txt");
  EXPECT_NE(pid, 0u);
  std::wstring second = start(a_);
  std::wstring ofFirst = extractionDirOf(L"first.txt");
  bool usedWhileRunning = pathExists(ofFirst + L"\\app.jar");
  writeFileBytes(sc_.path(L"release"), "");
  runner.join();
  ASSERT_FALSE(ofFirst.empty());
  EXPECT_TRUE(usedWhileRunning);
  EXPECT_EQ(first.exitCode, 0u);
  EXPECT_EQ(leftovers(), joined(pairOf(ofFirst), pairOf(second)));
  // Once it has ended, the next start removes both.
  std::wstring third = start(a_);
  EXPECT_EQ(leftovers(), pairOf(third));
}

TEST_F(Leftovers, ACrashedStartsDirectoryIsRemovedByTheNext) {
  RunResult crashed;
  std::thread runner;
  DWORD pid = startWaiting(a_, crashed, runner, L"crashed.txt");
  HANDLE process = pid ? OpenProcess(PROCESS_TERMINATE, FALSE, pid) : nullptr;
  if (process) {
    TerminateProcess(process, 9);
    CloseHandle(process);
  } else {
    writeFileBytes(sc_.path(L"release"), "");
  }
  runner.join();
  ASSERT_NE(process, nullptr) << "the start never reached main";
  std::wstring ofCrashed = extractionDirOf(L"crashed.txt");
  ASSERT_FALSE(ofCrashed.empty());
  EXPECT_EQ(leftovers(), pairOf(ofCrashed));
  std::wstring next = start(a_);
  EXPECT_EQ(leftovers(), pairOf(next));
}

// A failed start removes its own directory and reserved file on the way out.
TEST_F(Leftovers, AFailedStartLeavesNothing) {
  RunResult r = sc_.run(a_, L"/run", options(L"record.txt", "fail-create"));
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_FALSE(extractionDirOf(L"record.txt").empty());
  EXPECT_EQ(leftovers(), Names{});
}

}  // namespace
}  // namespace wendle::test

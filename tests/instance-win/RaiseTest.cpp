// Window raising seen on a virtual display: a stand-in first instance shows
// its windows (minimised, hidden, behind a modal dialog) and a second start
// of the launcher with raising on brings them to the front and ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "base/ConfigKeys.h"
#include "base/Format.h"
#include "base/win/Handles.h"
#include "instance-win/InstanceTestSupport.h"
#include "support/Scenario.h"

#ifndef WENDLE_WINDOW_HOST
#error "WENDLE_WINDOW_HOST must name the window host stand-in"
#endif

namespace wendle::test {
namespace {

// Search state for findByTitle: pid and title are the query, and window receives the first
// top-level window that matches both, staying null when none does.
struct Found {
  DWORD pid;
  std::wstring title;
  HWND window = nullptr;
};

// EnumWindows callback: returning FALSE stops the enumeration at the first match, and TRUE moves
// on to the next top-level window. GetWindowTextW cuts titles at 255 characters, so a longer title
// can never match.
BOOL CALLBACK findByTitle(HWND window, LPARAM param) {
  Found* f = reinterpret_cast<Found*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  if (owner == f->pid && f->title == title) {
    f->window = window;
    return FALSE;
  }
  return TRUE;
}

// Only top-level windows are visited. The result stays null until the host has created a window
// with exactly this title, which is why callers poll it through eventually.
HWND windowOf(DWORD pid, const std::wstring& title) {
  Found f{pid, title};
  EnumWindows(findByTitle, reinterpret_cast<LPARAM>(&f));
  return f.window;
}

// Polls a condition for up to 30 s: window state changes reach other
// processes through their message loops.
template <typename Fn>
bool eventually(Fn fn) {
  // 300 tries with a 100 ms sleep between them make the 30 s. The extra check after the loop means
  // a condition that turns true during the last sleep still counts.
  for (int i = 0; i < 300; ++i) {
    if (fn()) return true;
    Sleep(100);
  }
  return fn();
}

// This uses the same "%p" text as the launcher's "found window" log lines, so a handle can be
// matched against the log as a string.
std::wstring handleText(HWND window) {
  return formatW(L"%p", window);
}

// A window of the test's own, put in front before the second start, so that
// the first instance's windows begin behind it. Its thread pumps messages.
class FrontWindow {
 public:
  // The window runs on its own thread so that it keeps pumping messages while the test thread is
  // blocked in the second start. The constructor spins until ready_ is set, and threadId_ and
  // window_ are written before ready_, so get() and the destructor see valid values.
  FrontWindow() {
    thread_ = std::thread([this] {
      threadId_ = GetCurrentThreadId();
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"WendleRaiseFront";
      RegisterClassW(&wc);
      window_ = CreateWindowExW(0, L"WendleRaiseFront", L"raise front", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
      ShowWindow(window_, SW_SHOWNORMAL);
      // The system may refuse this call, so each test waits with eventually until this window is
      // really in the foreground.
      SetForegroundWindow(window_);
      ready_ = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      // The loop ends when the destructor's WM_QUIT arrives, and the window is then destroyed on
      // the thread that created it.
      DestroyWindow(window_);
    });
    while (!ready_) Sleep(10);
  }
  // ready_ is set only after CreateWindowExW has given the thread a message queue, so this posted
  // WM_QUIT cannot be lost.
  ~FrontWindow() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND get() const { return window_; }

 private:
  std::thread thread_;
  volatile DWORD threadId_ = 0;
  HWND window_ = nullptr;
  volatile bool ready_ = false;
};

class Raise : public ::testing::Test {
 protected:
  // Without DISPLAY the raising cannot be observed, so the test is skipped. The blank in "raise
  // app.exe" makes the semaphore name differ from the key, for example "...\raise app.exe"
  // becoming "..._raise_app.exe".
  void SetUp() override {
    wchar_t display[256];
    if (GetEnvironmentVariableW(L"DISPLAY", display, 256) == 0) GTEST_SKIP() << "no X display";
    payload::Payload p = basePayload();
    p.settings.emplace_back(keys::kSingleInstance, "1");
    p.settings.emplace_back(keys::kRaiseFirstInstance, "1");
    exe_ = scenario_.buildLauncher(p, L"raise app.exe");
    ASSERT_FALSE(exe_.empty());
    key_ = instanceKeyOf(exe_);
  }
  // The host runs its message loop until it is ended, so it is terminated here. Its recorded id is
  // then removed so that no later start takes it for a first instance.
  void TearDown() override {
    if (host_) {
      TerminateProcess(host_.get(), 0);
      WaitForSingleObject(host_.get(), 10000);
    }
    deletePid(key_);
  }

  // Starts the stand-in first instance; true once it recorded its id.
  bool startHost(const char* mode) {
    // The semaphore name is built as "Local\\" plus the sanitised key, so the second start finds
    // it already held by the host. widened passes the narrow key through byte by byte.
    std::wstring host = hostPath(WENDLE_WINDOW_HOST);
    std::string semaphore = "Local\\" + sanitised(key_);
    std::wstring commandLine =
        L"\"" + host + L"\" " + widened(mode) + L" \"" + widened(key_) + L"\" \"" + widened(semaphore) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(host.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      return false;
    // The process handle is kept for TearDown; the thread handle is not needed and is closed at
    // once.
    host_.reset(pi.hProcess);
    CloseHandle(pi.hThread);
    hostPid_ = pi.dwProcessId;
    // The host records its id only after it has created and shown its windows, so a true result
    // means those windows already exist.
    return eventually([&] { return readPid(key_) == hostPid_; });
  }

  // The lines from "found window <handle>" on: the steps for that window.
  static std::vector<std::wstring> stepsFor(const RunResult& r, HWND window) {
    // Lines are collected after the first exact "found window <handle>" line, up to the next
    // "found window" line or through the first "done". The result is empty when the window was
    // never found.
    std::vector<std::wstring> lines = r.logLines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != L"found window " + handleText(window)) continue;
      std::vector<std::wstring> steps;
      for (size_t j = i + 1; j < lines.size() && lines[j].rfind(L"found window ", 0) != 0; ++j) {
        steps.push_back(lines[j]);
        if (lines[j] == L"done") break;
      }
      return steps;
    }
    return {};
  }

  // Every scenario expects the second start to name the host's id as the other instance, to log
  // "exiting", and to end with exit code 0.
  RunResult secondStart() {
    RunResult r = scenario_.run(exe_, L"/run");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.logHasLine(L"other pid " + std::to_wstring(hostPid_))) << toUtf8(r.log);
    EXPECT_TRUE(r.logHasLine(L"exiting"));
    return r;
  }

  Scenario scenario_;
  std::wstring exe_;
  std::string key_;
  UniqueHandle host_;
  DWORD hostPid_ = 0;
};

TEST_F(Raise, MinimisedWindowIsRestoredAndBroughtToTheFront) {
  ASSERT_TRUE(startHost("minimised"));
  HWND main = nullptr;
  ASSERT_TRUE(eventually([&] { return (main = windowOf(hostPid_, L"raise main")) != nullptr && IsIconic(main); }));
  // The front window is created after the host's window exists, so the host's window begins behind
  // it and any later return to the foreground comes from the second start.
  FrontWindow front;
  ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == front.get(); }));

  RunResult r = secondStart();
  EXPECT_EQ(stepsFor(r, main), (std::vector<std::wstring>{L"restore", L"foreground", L"popup", L"done"}))
      << toUtf8(r.log);
  EXPECT_TRUE(eventually([&] { return !IsIconic(main); }));
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == main; }));
}

TEST_F(Raise, HiddenWindowIsLeftAlone) {
  ASSERT_TRUE(startHost("hidden"));
  HWND main = nullptr, hidden = nullptr;
  ASSERT_TRUE(eventually([&] {
    main = windowOf(hostPid_, L"raise main");
    hidden = windowOf(hostPid_, L"raise hidden");
    return main != nullptr && hidden != nullptr && IsWindowVisible(main);
  }));
  FrontWindow front;
  ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == front.get(); }));

  RunResult r = secondStart();
  // A window shown normally is not restored, only brought forward.
  EXPECT_EQ(stepsFor(r, main), (std::vector<std::wstring>{L"foreground", L"popup", L"done"})) << toUtf8(r.log);
  // The window that was never shown must not appear in the log at all and must stay hidden.
  EXPECT_FALSE(r.logContains(L"found window " + handleText(hidden)));
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == main; }));
}

TEST_F(Raise, OpenModalDialogEndsInFrontOfItsOwner) {
  ASSERT_TRUE(startHost("dialog"));
  HWND main = nullptr, dialog = nullptr;
  ASSERT_TRUE(eventually([&] {
    main = windowOf(hostPid_, L"raise main");
    dialog = windowOf(hostPid_, L"raise dialog");
    return main != nullptr && dialog != nullptr && IsWindowVisible(dialog);
  }));
  // This confirms before the start that the modal dialog is main's last active popup, so the check
  // at the end shows the raise kept that order.
  ASSERT_EQ(GetLastActivePopup(main), dialog);
  FrontWindow front;
  ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == front.get(); }));

  RunResult r = secondStart();
  EXPECT_EQ(stepsFor(r, main), (std::vector<std::wstring>{L"foreground", L"popup", L"done"})) << toUtf8(r.log);
  // The dialog comes forward through its owner, not on its own.
  EXPECT_FALSE(r.logContains(L"found window " + handleText(dialog)));
  // The test expects the foreground to end at the dialog rather than at main, reached through the
  // owner's "popup" step.
  EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == dialog; }))
      << toUtf8(handleText(GetForegroundWindow())) << "\n"
      << toUtf8(r.log);
  EXPECT_EQ(GetLastActivePopup(main), dialog);
}

// A minimised owner with its dialog open: the owner is restored and the dialog
// ends in front of it.
TEST_F(Raise, MinimisedOwnerIsRestoredWithItsDialogInFront) {
  // In this mode the host minimises main from inside the dialog's modal loop, so the owner is
  // iconic while its dialog stays open.
  ASSERT_TRUE(startHost("minimised-dialog"));
  HWND main = nullptr, dialog = nullptr;
  ASSERT_TRUE(eventually([&] {
    main = windowOf(hostPid_, L"raise main");
    dialog = windowOf(hostPid_, L"raise dialog");
    return main != nullptr && dialog != nullptr && IsIconic(main);
  }));
  FrontWindow front;
  ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == front.get(); }));

  RunResult r = secondStart();
  EXPECT_EQ(stepsFor(r, main), (std::vector<std::wstring>{L"restore", L"foreground", L"popup", L"done"}))
      << toUtf8(r.log);
  EXPECT_FALSE(r.logContains(L"found window " + handleText(dialog)));
  EXPECT_TRUE(eventually([&] { return !IsIconic(main); }));
  EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == dialog && IsWindowVisible(dialog); }))
      << toUtf8(handleText(GetForegroundWindow())) << "\n"
      << toUtf8(r.log);
}

// Raising off: the windows stay where they are.
TEST_F(Raise, NothingIsRaisedWhenRaisingIsOff) {
  // exe_ from SetUp is replaced by a launcher built without kRaiseFirstInstance. No front window
  // is needed, because nothing is expected to move.
  payload::Payload p = basePayload();
  p.settings.emplace_back(keys::kSingleInstance, "1");
  exe_ = scenario_.buildLauncher(p, L"raise app.exe");
  ASSERT_TRUE(startHost("minimised"));
  HWND main = nullptr;
  ASSERT_TRUE(eventually([&] { return (main = windowOf(hostPid_, L"raise main")) != nullptr && IsIconic(main); }));

  RunResult r = secondStart();
  // With raising off, no window may be reported at all, and main is expected to remain minimised.
  EXPECT_FALSE(r.logContains(L"found window"));
  EXPECT_TRUE(IsIconic(main));
}

}  // namespace
}  // namespace wendle::test

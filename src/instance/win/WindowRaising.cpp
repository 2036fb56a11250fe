#include "instance/win/SingleInstance.h"
#include "launcher/Log.h"

namespace wendle {
namespace {

// The process whose windows are sought; the callback gets only the restore flag.
DWORD soughtProcessId = 0;

BOOL CALLBACK raiseWindow(HWND window, LPARAM restore) {
  if (!IsWindowVisible(window)) return TRUE;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != soughtProcessId) return TRUE;
  logMessage(L"found window %p", window);
  // The system may refuse to move another process's window; nothing is retried.
  if (restore != 0 && IsIconic(window)) {
    logMessage(L"restore");
    ShowWindow(window, SW_RESTORE);
  }
  logMessage(L"foreground");
  SetForegroundWindow(window);
  logMessage(L"popup");
  SetForegroundWindow(GetLastActivePopup(window));
  logMessage(L"done");
  return TRUE;  // every visible window of the process: the last one ends in front
}

}  // namespace

BOOL activateProcessWindows(DWORD processId, bool restore) {
  soughtProcessId = processId;
  BOOL ok = EnumWindows(raiseWindow, restore ? 1 : 0);
  DWORD err = GetLastError();
  if (!ok) logMessage(L"EnumWindows failed (%d)", static_cast<int>(err));
  return ok;
}

}  // namespace wendle

#include "base/Log.h"
#include "instance/win/SingleInstance.h"

namespace wendle {
namespace {

// The process whose windows are sought; the callback gets only the restore flag.
DWORD soughtProcessId = 0;

bool isSoughtVisibleWindow(HWND window) {
  if (window == nullptr || !IsWindowVisible(window)) return false;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  return owner == soughtProcessId;
}

BOOL CALLBACK raiseWindow(HWND window, LPARAM restore) {
  if (!isSoughtVisibleWindow(window)) return TRUE;
  // A dialog owned by a visible window of the process comes forward through its
  // owner's popup step. Treated on its own it would come first (owned windows
  // lie above their owners) and its owner, treated after it, would end in front.
  if (isSoughtVisibleWindow(GetWindow(window, GW_OWNER))) return TRUE;
  logMessage("found window %p", window);
  // The popup is taken first: restoring the window or bringing it forward makes
  // it active, and an active window is its own last active popup.
  HWND popup = GetLastActivePopup(window);
  // The system may refuse to move another process's window; nothing is retried.
  if (restore != 0 && IsIconic(window)) {
    logMessage("restore");
    ShowWindow(window, SW_RESTORE);
  }
  logMessage("foreground");
  SetForegroundWindow(window);
  logMessage("popup");
  SetForegroundWindow(popup);
  logMessage("done");
  return TRUE;  // every visible window of the process: the last one ends in front
}

}  // namespace

BOOL activateProcessWindows(DWORD processId, bool restore) {
  soughtProcessId = processId;
  BOOL ok = EnumWindows(raiseWindow, restore ? 1 : 0);
  DWORD err = GetLastError();
  if (!ok) logMessage("EnumWindows failed (%d)", static_cast<int>(err));
  return ok;
}

}  // namespace wendle

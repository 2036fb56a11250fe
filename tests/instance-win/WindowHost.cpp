// A stand-in for a running first instance with windows: it takes the
// single-instance semaphore, records its process id as a first instance does,
// shows windows in the requested state and keeps them until it is ended.
//
// Usage: window_host.exe MODE INSTANCE-KEY SEMAPHORE-NAME
//   minimised  one main window, shown minimised
//   hidden     one main window shown normally and a second one never shown
//   dialog     one main window with a modal dialog open in front of it
//   minimised-dialog  the same, then the main window minimised
// Window titles: "raise main", "raise hidden", and the dialog's "raise dialog".
#include <windows.h>

#include <string>

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_APP) {  // opens the modal dialog from inside the message loop
    if (w != 0) PostMessageW(window, WM_APP + 1, 0, 0);
    MessageBoxW(window, L"modal", L"raise dialog", MB_OK);
    return 0;
  }
  if (message == WM_APP + 1) {  // runs inside the dialog's loop
    ShowWindow(window, SW_MINIMIZE);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, w, l);
}

HWND makeWindow(const wchar_t* title) {
  return CreateWindowExW(0, L"WendleRaiseHost", title, WS_OVERLAPPEDWINDOW, 50, 50, 300, 200, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::string mode = argv[1];
  // Held until the process ends, as a first instance holds it.
  HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, argv[3]);
  if (semaphore == nullptr) return 3;

  WNDCLASSW wc{};
  wc.lpfnWndProc = windowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"WendleRaiseHost";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  if (!RegisterClassW(&wc)) return 4;
  HWND main = makeWindow(L"raise main");
  if (main == nullptr) return 5;
  if (mode == "minimised") {
    ShowWindow(main, SW_SHOWMINIMIZED);
  } else if (mode == "hidden") {
    ShowWindow(main, SW_SHOWNORMAL);
    if (makeWindow(L"raise hidden") == nullptr) return 5;
  } else if (mode == "dialog" || mode == "minimised-dialog") {
    ShowWindow(main, SW_SHOWNORMAL);
    PostMessageW(main, WM_APP, mode == "minimised-dialog" ? 1 : 0, 0);
  } else {
    return 2;
  }

  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\brackwater\\wendle\\pids\\", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return 6;
  DWORD pid = GetCurrentProcessId();
  RegSetValueExA(key, argv[2], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pid), sizeof pid);
  RegCloseKey(key);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

#include "base/Errors.h"

#include <windows.h>

#include "base/ConfigKeys.h"
#include "base/FileText.h"
#include "base/Log.h"
#include "base/win/CodePages.h"
#include "base/win/LogFile.h"
#include "base/Text.h"

namespace wendle {
namespace {

std::wstring limited(std::wstring text) {
  if (text.size() > kTextBufferSize - 1) text.resize(kTextBufferSize - 1);
  return text;
}

// Writes wide text to a standard stream: as Unicode on a console, otherwise in
// the console's output code page (the ANSI code page when there is none), with
// every line feed written as CR LF as the C runtime's text mode does: files and
// pipes that Windows tools read expect it.
void writeWide(DWORD which, const std::wstring& text) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0, done = 0;
  if (GetConsoleMode(h, &mode)) {
    WriteConsoleW(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    return;
  }
  UINT cp = GetConsoleOutputCP();
  if (cp == 0) cp = CP_ACP;
  std::string bytes;
  bool lossy = false;
  if (!narrowInCodePage(cp, textModeLineEnds(text), bytes, &lossy)) return;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  FlushFileBuffers(h);
}

}  // namespace

void writeStdout(const std::wstring& text) { writeWide(STD_OUTPUT_HANDLE, text); }

std::vector<std::wstring>* shownErrors = nullptr;

void showError(const std::wstring& text) {
  if (shownErrors != nullptr) shownErrors->push_back(text);
  reportServiceFailure(text);
  // The log keeps what the user was shown, also when a message box could not appear.
  logMessage("showing error: %s", text.c_str());
  std::wstring composed = text;
  if (const wchar_t* log = getLogPath()) composed = text + L"\n\nLog: " + longPathName(log);
  composed = limited(composed);
  if (messageBoxMode) {
    std::wstring caption = messageText(keys::kMsgErrorCaption);
    int r = MessageBoxW(nullptr, composed.c_str(), caption.c_str(), MB_ICONERROR);
    DWORD err = GetLastError();
    if (r == 0) logError("MessageBoxW failed (%d)", static_cast<int>(err));
  } else {
    writeWide(STD_ERROR_HANDLE, composed + L"\n");
  }
}

void showErrorMessage(int key, const wchar_t* argument) {
  std::wstring message = messageText(key);
  if (argument != nullptr) message = substituteFirst(message, limited(argument));
  showError(message);
}

void showErrorMessage(int key, const char* argument) {
  if (argument == nullptr) {
    showErrorMessage(key, static_cast<const wchar_t*>(nullptr));
    return;
  }
  std::wstring wide = limited(toWide(argument));
  showErrorMessage(key, wide.c_str());
}

void exitLauncher(int code) {
  runExitCleanup();
  ExitProcess(static_cast<UINT>(code));
}

void failWithText(const std::wstring& text) {
  showError(text);
  exitLauncher(1);
}

void failWithMessage(int key, const wchar_t* argument) {
  showErrorMessage(key, argument);
  exitLauncher(1);
}

void failWithMessage(int key, const char* argument) {
  showErrorMessage(key, argument);
  exitLauncher(1);
}

}  // namespace wendle

#include "base/Errors.h"

namespace wendle {

bool messageBoxMode = true;

namespace {
// Constant-initialised, so they are null before any installer runs; set during
// static initialisation, before any thread exists, and only read afterwards.
MessageSource messageSource = nullptr;
ExitCleanup exitCleanup = nullptr;
}  // namespace

void setMessageSource(MessageSource source) { messageSource = source; }
void setExitCleanup(ExitCleanup cleanup) { exitCleanup = cleanup; }
std::wstring messageText(int32_t key) { return messageSource ? messageSource(key) : std::wstring(); }
void runExitCleanup() {
  if (exitCleanup) exitCleanup();
}

FailureReporter failureReporter = nullptr;
std::wstring failureSource;

void reportServiceFailure(const std::wstring& text) {
  if (failureReporter != nullptr) failureReporter(failureSource, text);
}

std::wstring substituteFirst(const std::wstring& message, const std::wstring& argument) {
  size_t at = message.find(L"{0}");
  if (at == std::wstring::npos) return message;
  return message.substr(0, at) + argument + message.substr(at + 3);
}

std::wstring textModeLineEnds(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + 8);
  for (wchar_t c : text) {
    if (c == L'\n') out.push_back(L'\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace wendle

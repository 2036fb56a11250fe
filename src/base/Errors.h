// Error reporting: shows a failure to the user (message box or standard error,
// naming the log file when there is one) and ends the process after the
// clean-up that the rooms above installed (the extraction directory's removal).
// Implemented for Windows in base/win/Errors.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wendle {

// What error reporting takes from the rooms above it: the text of a message
// key and the clean-up before the process ends. The room that owns each
// installs it while the program starts, before main, whenever its code is in
// the program: payload/ConfigStore.cpp the messages table, and
// payload/win/Extraction.cpp the removal of the extraction directory. Without
// an installer a message reads as empty text and nothing is cleaned up.
using MessageSource = std::wstring (*)(int32_t key);
using ExitCleanup = void (*)();
void setMessageSource(MessageSource source);
void setExitCleanup(ExitCleanup cleanup);
// The installed source's text of key; empty without a source.
std::wstring messageText(int32_t key);
// Runs the installed clean-up, if any.
void runExitCleanup();

// True at process start; the configuration loader clears it unless the
// launcher kind is 1 or 5. True: errors go to a message box, false: to stderr.
extern bool messageBoxMode;

// While set, every text showError presents is kept here as well.
extern std::vector<std::wstring>* shownErrors;

// Presents the text (with "\n\nLog: <path>" when a log is written), and hands
// it to reportServiceFailure. Returns.
void showError(const std::wstring& text);

// Under a service (its host and child) a failure is also reported to the
// event log, under the name the service runs under. The writer is a seam:
// null (console runs, commands, the diagnose mode) reports nothing.
using FailureReporter = void (*)(const std::wstring& source, const std::wstring& text);
extern FailureReporter failureReporter;
extern std::wstring failureSource;
void reportServiceFailure(const std::wstring& text);

// getMessage(key) with its first "{0}" replaced by the argument (when given).
void showErrorMessage(int key, const wchar_t* argument);
void showErrorMessage(int key, const char* argument);
// Removes the extraction directory and ends the process at once.
[[noreturn]] void exitLauncher(int code);
[[noreturn]] void failWithText(const std::wstring& text);
[[noreturn]] void failWithMessage(int key, const wchar_t* argument);
[[noreturn]] void failWithMessage(int key, const char* argument);

// The message text of key with the first "{0}" replaced (portable helper).
// Writes wide text to standard output (Unicode on a console).
void writeStdout(const std::wstring& text);

std::wstring substituteFirst(const std::wstring& message, const std::wstring& argument);

// Every line feed preceded by a carriage return, as text mode writes it.
std::wstring textModeLineEnds(const std::wstring& text);

}  // namespace wendle

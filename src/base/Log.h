// Room base: beneath every other room, and includes none of them. It owns the
// diagnostic log and its file, error reporting and the process's exit, the
// formatter, the process-wide flags and texts, the argument vector and its
// splitting, the handle types, the growing-buffer call, code-page conversion,
// the key numbers of settings and messages, and the working text limit. What it
// needs from above (message texts, the clean-up on exit, the log's directory)
// the entry installs at start.
//
// The diagnostic log. Portable code logs through these functions; where the
// lines go is decided by the installed backend (on Windows the numbered log
// file, in host tests a capture). With no backend, or a backend that reports
// logging off, a call costs one test and formats nothing.
#pragma once

#include <string>

namespace wendle {

class LogBackend {
 public:
  virtual ~LogBackend() = default;
  // Decides (once, on the first call) whether logging is on.
  virtual bool enabled() = 0;
  // Writes one line; the text carries no line end. isError puts "ERROR: " first.
  virtual void writeLine(const std::wstring& text, bool isError) = 0;
};

void setLogBackend(LogBackend* backend);

// Wide format, Windows width convention (see Format.h).
void logMessage(const wchar_t* fmt, ...);
// The same line with "ERROR: " in front.
void logError(const wchar_t* fmt, ...);
// The same two with an ASCII format whose conversions read as in the wide form
// (%s wide text, %S narrow): the launcher's fixed lines take half the space.
void logMessage(const char* fmt, ...);
void logError(const char* fmt, ...);

}  // namespace wendle

/*
 * Routes formatted log lines to one installed LogBackend. With no backend, or with one that
 * reports itself disabled, the calls return without formatting. Narrow formats are widened byte by
 * byte and then formatted as wide formats, so their "%s" takes wide text.
 */
#include "base/Log.h"

#include <cstdarg>

#include "base/Format.h"

namespace wendle {
namespace {
LogBackend* logBackend = nullptr;

void logV(bool isError, const wchar_t* fmt, va_list args) {
  // The enabled check comes first, so disabled logging costs no formatting.
  if (logBackend == nullptr || !logBackend->enabled()) return;
  logBackend->writeLine(vformatW(fmt, args), isError);
}

void logNarrowV(bool isError, const char* fmt, va_list args) {
  if (logBackend == nullptr || !logBackend->enabled()) return;
  std::wstring wide;
  for (const char* c = fmt; *c != '\0'; ++c) wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  logBackend->writeLine(vformatW(wide.c_str(), args), isError);
}
}  // namespace

// The pointer is kept as given and nothing here deletes it; nullptr turns logging off.
void setLogBackend(LogBackend* backend) { logBackend = backend; }

void logMessage(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logV(false, fmt, args);
  va_end(args);
}

void logError(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logV(true, fmt, args);
  va_end(args);
}

void logMessage(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logNarrowV(false, fmt, args);
  va_end(args);
}

void logError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logNarrowV(true, fmt, args);
  va_end(args);
}

}  // namespace wendle

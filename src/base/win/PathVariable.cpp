#include "base/win/PathVariable.h"

#include <windows.h>

#include "base/Log.h"
#include "base/win/BufferCall.h"

namespace wendle {
namespace {
// Windows' limit for a variable, terminator included: GetEnvironmentVariableW
// takes no larger buffer (its size in bytes must fit 16 bits).
constexpr DWORD kPathValueLimit = 32767;
}  // namespace

std::optional<std::wstring> readPathVariable(const char* failedLine) {
  std::wstring value;
  DWORD needed = 0;
  if (callWithBuffer<wchar_t>(
          value,
          [&needed](wchar_t* b, DWORD n) {
            SetLastError(ERROR_SUCCESS);
            needed = GetEnvironmentVariableW(L"PATH", b, n);
            return needed;
          },
          kPathValueLimit))
    return value;
  DWORD err = GetLastError();
  // A value longer than the limit is not unset: it is unreadable.
  if (needed != 0) err = ERROR_INSUFFICIENT_BUFFER;
  if (err == ERROR_ENVVAR_NOT_FOUND || err == ERROR_SUCCESS) return std::wstring();
  if (failedLine != nullptr) logError(failedLine, static_cast<int>(err));
  return std::nullopt;
}

}  // namespace wendle

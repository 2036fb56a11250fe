// Reading PATH, for every room that looks at it: the search for java.exe, the
// library path handed to the VM and the PATH changes made before jvm.dll loads.
#pragma once

#include <optional>
#include <string>

namespace wendle {

// PATH as it is now, read as wide text (a narrow read of a double-byte PATH
// can fail, or come back cut); unset counts as empty. Absent when it cannot be
// read whole: failedLine (an ASCII log format taking the error code as %d; null:
// nothing logged) is logged as an error then.
std::optional<std::wstring> readPathVariable(const char* failedLine);

}  // namespace wendle

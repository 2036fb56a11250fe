/*
 * Moves a file over an existing target with MoveFileExW on wide paths from pathOf, flushed to disk
 * before returning.
 */
#include "ReplaceFile.h"

#include <windows.h>

#include "Text.h"

namespace wendle::gen {

bool replaceFile(const std::string& from, const std::string& to, std::string& error) {
  std::wstring source = pathOf(from).wstring();
  std::wstring target = pathOf(to).wstring();
  BOOL ok = MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  // Read at once, before other calls can overwrite it.
  DWORD err = GetLastError();
  if (ok) return true;
  error = "cannot rename " + from + " to " + to + " (error " + std::to_string(err) + ")";
  return false;
}

}  // namespace wendle::gen

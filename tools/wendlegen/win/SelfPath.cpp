/*
 * Finds the running executable's path with GetModuleFileNameW and returns it as narrow text. When
 * the call fails, it returns an empty string and writes a message to stderr.
 */
#include "SelfPath.h"
#include "Text.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace wendle::gen {

std::string selfExecutablePath() {
  std::vector<wchar_t> buf(32768);
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  DWORD err = GetLastError();
  // A count equal to the buffer size means the name was cut short.
  if (n == 0 || n >= buf.size()) {
    std::fprintf(stderr, "wendlegen: GetModuleFileNameW failed (%lu)\n", static_cast<unsigned long>(err));
    return std::string();
  }
  return textOf(std::filesystem::path(std::wstring(buf.data(), n)));
}

}  // namespace wendle::gen

// The launch's view of the running system: expansion, paths, options files,
// directory listings and the environment, for the portable option assembly
// and JVM launch.
#include <windows.h>

#include <cstdio>

#include "base/Log.h"
#include "base/win/CodePages.h"
#include "base/win/Handles.h"
#include "fs/Paths.h"
#include "windows/Expansion.h"
#include "windows/win/WinLaunchSystem.h"

namespace wendle {

void WinLaunchSystem::expandWide(std::wstring& text, bool ansiForms, size_t limit) {
  expandVariables(text, ansiForms, limit);
}

void WinLaunchSystem::expandNarrow(std::string& text, size_t limit) { expandVariablesNarrow(text, limit); }

std::wstring WinLaunchSystem::resolveWide(const std::wstring& path, const wchar_t* includingFile) {
  return resolvePathW(path, false, includingFile);
}

// Text mode turns CRLF line ends into a single newline before readLinePiece sees them. The FILE
// pointer travels as an opaque void* and must be handed back to closeOptionsFile.
void* WinLaunchSystem::openOptionsFile(const std::wstring& path) { return _wfopen(path.c_str(), L"rt"); }

// fgets reads at most kOptionBufferSize - 1 characters, so a longer line comes back as several
// pieces over successive calls. A piece ends with its newline only if the line ended inside the
// buffer. It returns null at end of file or on a read error, and both end the reading with false.
bool WinLaunchSystem::readLinePiece(void* file, std::string& piece) {
  char buffer[kOptionBufferSize];
  if (fgets(buffer, static_cast<int>(sizeof buffer), static_cast<FILE*>(file)) == nullptr) return false;
  piece.assign(buffer);
  return true;
}

void WinLaunchSystem::closeOptionsFile(void* file) { fclose(static_cast<FILE*>(file)); }

// A character without a narrow form becomes the code page's default character;
// only a conversion that fails as a whole is a failure.
bool WinLaunchSystem::toNarrow(const std::wstring& text, std::string& narrow) {
  if (narrowInCodePage(fileApiCodePage(), text, narrow, nullptr)) return true;
  logError("vm option text not convertible to code page %u", fileApiCodePage());
  return false;
}

bool WinLaunchSystem::toWide(const std::string& text, std::wstring& wide) {
  return wideFromCodePage(fileApiCodePage(), text, wide);
}

std::string WinLaunchSystem::resolvePath(const std::string& path) { return wendle::resolvePath(path, nullptr); }

std::string WinLaunchSystem::fullPath(const std::string& path) { return getFullPath(path, true); }

std::wstring WinLaunchSystem::fullPathW(const std::wstring& path) { return getFullPathW(path, false, true); }

bool WinLaunchSystem::fileExists(const std::string& path) { return wendle::fileExists(path); }

void WinLaunchSystem::listDirectory(const std::string& pattern, std::vector<std::string>& names) {
  WIN32_FIND_DATAA data;
  // UniqueFind closes the search handle on every return path. The error code is taken at once,
  // before any other call can overwrite it.
  UniqueFind find(FindFirstFileA(pattern.c_str(), &data));
  DWORD err = GetLastError();
  // ERROR_FILE_NOT_FOUND means the pattern matched nothing, so it returns silently with no names
  // added. Names already in the vector are kept, because matches are appended, not substituted.
  if (!find) {
    if (err != ERROR_FILE_NOT_FOUND) logError("FindFirstFileA %S failed (%d)", pattern.c_str(), static_cast<int>(err));
    return;
  }
  do {
    names.emplace_back(data.cFileName);
  } while (FindNextFileA(find.get(), &data));
}

EnvLookup WinLaunchSystem::environmentVariable(const std::string& name, std::string& value) {
  std::vector<char> buffer(kOptionBufferSize);
  // Clearing the error first tells apart a variable that is set but empty (0 returned, error still
  // 0) from a real failure. The empty case falls through and returns Set with an empty value.
  SetLastError(0);
  DWORD n = GetEnvironmentVariableA(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  DWORD err = GetLastError();
  if (n == 0 && err == ERROR_ENVVAR_NOT_FOUND) return EnvLookup::NotFound;
  if (n == 0 && err != 0) {
    logError("GetEnvironmentVariableA %S failed (%d)", name.c_str(), static_cast<int>(err));
    return EnvLookup::Failed;
  }
  // When the buffer is too small, the call returns the size needed including the terminator.
  // Example: with a buffer of B bytes and a value of L >= B characters, n is L + 1. The buffer
  // grows to L + 1, the second call returns L, and the value is then cut to B - 1 characters. If
  // the value grew between the two calls, again >= size and the lookup fails.
  if (n >= buffer.size()) {
    // Longer than the working buffer: read it whole, then cut it to the buffer.
    buffer.resize(n);
    DWORD again = GetEnvironmentVariableA(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (again == 0 || again >= buffer.size()) return EnvLookup::Failed;
    logError("environment variable %S too long (%d bytes), cut to %d", name.c_str(), static_cast<int>(again),
             static_cast<int>(kOptionBufferSize - 1));
    n = static_cast<DWORD>(kOptionBufferSize - 1);
  }
  // On success n is the character count without the terminator, so the terminator is never copied.
  value.assign(buffer.data(), n);
  return EnvLookup::Set;
}

std::wstring WinLaunchSystem::modulePathW() { return getModulePathW(); }

std::wstring WinLaunchSystem::moduleFileNameW() { return wendle::moduleFileNameW(); }

}  // namespace wendle

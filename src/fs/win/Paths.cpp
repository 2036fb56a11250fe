/*
 * Works out the executable's path and directory once each and keeps them in two file-scope caches,
 * which fillModulePaths and fillExeDirs fill on their first call. The public getters run the fill
 * step and return references into those caches. The narrow module path falls back from the long
 * form to the short form, and then to the ANSI short name, when the narrow text is lossy or does
 * not end in .exe. Narrow edits go through UTF-16 via editAsWide.
 */
#include "fs/Paths.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/Format.h"
#include "base/Log.h"
#include "base/win/BufferCall.h"
#include "base/win/CodePages.h"
#include "base/win/Handles.h"

namespace wendle {
namespace {

// filled is set only after both strings are final, so a later call returns them unchanged.
struct ModulePaths {
  bool filled = false;
  std::wstring wide;
  std::string narrow;
};
ModulePaths modulePaths;

// The widened form maps each narrow byte to one wchar_t, so a non-ASCII byte does not become the
// character the code page gives it.
struct ExeDirs {
  bool filled = false;
  std::string narrow;
  std::wstring widened;
  std::wstring wide;
};
ExeDirs exeDirs;

// Joins the two 32-bit halves: high 2 and low 3 give 0x200000003.
uint64_t fileTimeValue(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Compares the last four characters without regard to case; a text shorter than four characters is
// false.
bool endsWithExe(const std::string& s) {
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  return lstrcmpiA(tail.c_str(), ".exe") == 0;
}

// When GetFullPathNameA fails, the file name is used as given. A name with no separator gives an
// empty directory.
std::string directoryOfNarrow(const std::string& file) {
  std::string full;
  if (!callWithBuffer<char>(full, [&](char* b, DWORD n) { return GetFullPathNameA(file.c_str(), n, b, nullptr); }))
    full = file;
  // Cut by characters: in a double-byte code page a trail byte can be 0x5C.
  size_t cut = lastSeparator(full, fileApiLeadBytePredicate(), true);
  // cut + 1 keeps the trailing backslash, so C:\a\b.exe gives C:\a\.
  return cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
}

std::wstring directoryOfWide(const std::wstring& file) {
  std::wstring full;
  if (!callWithBuffer<wchar_t>(full, [&](wchar_t* b, DWORD n) { return GetFullPathNameW(file.c_str(), n, b, nullptr); }))
    full = file;
  // Either kind of slash counts; UTF-16 has no trail bytes to confuse with a separator.
  size_t cut = full.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : full.substr(0, cut + 1);
}

void fillModulePaths() {
  if (modulePaths.filled) return;
  std::wstring file = moduleFileNameW();
  std::wstring longPath = longPathName(file);
  // The wide path keeps the long form, whatever the narrow one becomes.
  modulePaths.wide = longPath;

  bool lossy = false;
  std::string narrow = toNarrow(longPath, &lossy);
  // The narrow long form is kept only when it is lossless and still ends in .exe; otherwise the
  // short form is tried.
  if (lossy || !endsWithExe(narrow)) {
    std::wstring shortPath;
    if (callWithBuffer<wchar_t>(shortPath, [&](wchar_t* b, DWORD n) { return GetShortPathNameW(longPath.c_str(), b, n); })) {
      narrow = toNarrow(shortPath, &lossy);
    } else {
      // A short name that cannot be had counts as lossy, so the ANSI fallback below is taken.
      lossy = true;
    }
    if (lossy || !endsWithExe(narrow)) {
      std::string ansiName, ansiShort;
      callWithBuffer<char>(ansiName, [](char* b, DWORD n) {
        DWORD r = GetModuleFileNameA(nullptr, b, n);
        return r >= n ? n : r;
      });
      // When the ANSI short form cannot be had, the ANSI long name is used as it is.
      if (!callWithBuffer<char>(ansiShort, [&](char* b, DWORD n) { return GetShortPathNameA(ansiName.c_str(), b, n); }))
        ansiShort = ansiName;
      narrow = ansiShort;
    }
  }
  modulePaths.narrow = narrow;
  // Collapsing comes after the choice, so endsWithExe judged the uncollapsed text.
  collapseBackslashesW(modulePaths.wide);
  collapseBackslashes(modulePaths.narrow);
  modulePaths.filled = true;
}

void fillExeDirs() {
  if (exeDirs.filled) return;
  // Cut from the narrow module path, so this directory is a short form whenever that path fell
  // back to one.
  exeDirs.narrow = directoryOfNarrow(getModulePath());
  exeDirs.widened.clear();
  // Byte-by-byte widening: the byte 0xE9 becomes U+00E9, whatever the code page maps it to.
  for (char c : exeDirs.narrow) exeDirs.widened.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  exeDirs.wide = directoryOfWide(getModulePathW());
  exeDirs.filled = true;
}

}  // namespace

const std::string& getModulePath() {
  fillModulePaths();
  return modulePaths.narrow;
}

const std::wstring& getModulePathW() {
  fillModulePaths();
  return modulePaths.wide;
}

const std::string& exeDirectory() {
  fillExeDirs();
  return exeDirs.narrow;
}
const std::wstring& exeDirectoryWidened() {
  fillExeDirs();
  return exeDirs.widened;
}
const std::wstring& exeDirectoryW() {
  fillExeDirs();
  return exeDirs.wide;
}

namespace {
// Edits narrow text as UTF-16 and keeps the result only when both conversions
// succeed without loss; otherwise the text stays as it was. Every code page the
// file functions use maps the bytes below 0x80 to the same UTF-16 units, so
// ASCII text is edited as it is, without the two conversions.
template <typename Edit>
void editAsWide(std::string& path, Edit edit) {
  if (std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::wstring wide(path.begin(), path.end());
    edit(wide);
    path.assign(wide.begin(), wide.end());  // the edits keep ASCII text ASCII
    return;
  }
  std::wstring wide;
  // When widening fails, path stays untouched and edit is never called.
  if (!wideFromCodePage(fileApiCodePage(), path, wide)) return;
  edit(wide);
  std::string back;
  bool lossy = false;
  // A lossy narrowing is dropped, so a character the edit produced that the code page cannot hold
  // never turns into a replacement.
  if (narrowInCodePage(fileApiCodePage(), wide, back, &lossy) && !lossy) path = back;
}
}  // namespace

void collapseBackslashes(std::string& path) { editAsWide(path, collapseBackslashesW); }

void lowerCasePath(std::string& path) { editAsWide(path, lowerCaseAsciiW); }

std::string resolvePath(const std::string& path, const char* baseFile) {
  std::string out;
  if (isRelativePath(path)) out = baseFile ? directoryOfNarrow(baseFile) : exeDirectory();
  out += path;
  collapseBackslashes(out);
  return out;
}

std::wstring resolvePathW(const std::wstring& path, bool narrowForm, const wchar_t* baseFile) {
  std::wstring out;
  if (isRelativePathW(path)) {
    // narrowForm chooses the byte-widened narrow directory over the wide one; a base file always
    // goes through directoryOfWide.
    if (baseFile) out = directoryOfWide(baseFile);
    else out = narrowForm ? exeDirectoryWidened() : exeDirectoryW();
  }
  out += path;
  collapseBackslashesW(out);
  return out;
}

std::string getFullPath(const std::string& path, bool keepCase) {
  std::string resolved = resolvePath(path, nullptr);
  std::string full;
  // On failure the resolved path stands in, after the error is logged.
  if (!callWithBuffer<char>(full, [&](char* b, DWORD n) { return GetFullPathNameA(resolved.c_str(), n, b, nullptr); })) {
    DWORD err = GetLastError();
    logError("GetFullPathNameA failed for %S (%d)", resolved.c_str(), static_cast<int>(err));
    full = resolved;
  }
  // One pass through UTF-16 for both edits.
  editAsWide(full, [keepCase](std::wstring& wide) {
    if (!keepCase) lowerCaseAsciiW(wide);
    collapseBackslashesW(wide);
  });
  return full;
}

std::wstring getFullPathW(const std::wstring& path, bool narrowForm, bool keepCase) {
  std::wstring resolved = resolvePathW(path, narrowForm, nullptr);
  std::wstring full;
  if (!callWithBuffer<wchar_t>(full, [&](wchar_t* b, DWORD n) { return GetFullPathNameW(resolved.c_str(), n, b, nullptr); })) {
    DWORD err = GetLastError();
    logError("GetFullPathNameW failed for %s (%d)", resolved.c_str(), static_cast<int>(err));
    full = resolved;
  }
  // Lower-casing comes before collapsing, the same order as in the narrow form.
  if (!keepCase) lowerCaseAsciiW(full);
  collapseBackslashesW(full);
  return full;
}

bool findFile(const std::string& path, uint64_t* lastWrite) {
  WIN32_FIND_DATAA data;
  // UniqueFind closes the search handle. For a wildcard, only the first match's time is returned.
  UniqueFind found(FindFirstFileA(path.c_str(), &data));
  if (!found) return false;
  if (lastWrite) *lastWrite = fileTimeValue(data.ftLastWriteTime);
  return true;
}

bool findFileW(const std::wstring& path, uint64_t* lastWrite) {
  WIN32_FIND_DATAW data;
  UniqueFind found(FindFirstFileW(path.c_str(), &data));
  if (!found) return false;
  if (lastWrite) *lastWrite = fileTimeValue(data.ftLastWriteTime);
  return true;
}

bool fileExists(const std::string& path) {
  if (path.size() >= 2) {
    // Only the text after the first character is compared, so D:\.\. is true without asking the
    // file system.
    std::string rest = path.substr(1);
    if (rest == ":\\" || rest == ":\\." || rest == ":\\.\\.") return true;
  }
  return findFile(path, nullptr);
}

bool fileExistsW(const std::wstring& path) {
  if (isDriveRootW(path)) return true;
  return findFileW(path, nullptr);
}

}  // namespace wendle

/*
 * Converts text between UTF-16 and a given code page in two passes each: a sizing call with no
 * output buffer, then a filling call into a string of exactly that size. narrowInCodePage takes
 * its conversion function as a parameter and also reports whether the narrow result lost
 * characters. takesNoDefaultChar decides whether the lossy flag or, for UTF-8, an
 * invalid-character error is what detects that loss.
 */
#include "fs/win/CodePages.h"

namespace wendle {

// True for UTF-8, UTF-7 and a fixed list of other code pages. For these, narrowInCodePage passes
// convert no default character and no lossy flag.
bool takesNoDefaultChar(UINT codePage) {
  return codePage == CP_UTF8 || codePage == CP_UTF7 || codePage == 42 || (codePage >= 50220 && codePage <= 50229) ||
         codePage == 52936 || codePage == 54936 || (codePage >= 57002 && codePage <= 57011);
}

bool narrowInCodePage(UINT codePage, const std::wstring& wide, std::string& out, bool* usedDefault,
                      WideCharToMultiByteFn convert) {
  out.clear();
  if (usedDefault) *usedDefault = false;
  // Empty input is a lossless success with empty output, and convert is never called.
  if (wide.empty()) return true;
  const int length = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  DWORD flags = 0;
  const char* defaultChar = "?";
  BOOL* lossyFlag = &lossy;
  if (takesNoDefaultChar(codePage)) {
    defaultChar = nullptr;
    lossyFlag = nullptr;
    // UTF-8 reports an unpaired surrogate as an error with this flag: that is its loss.
    if (codePage == CP_UTF8) flags = WC_ERR_INVALID_CHARS;
  }
  // Sizing pass: a null output buffer and a size of zero make convert return the number of bytes
  // needed.
  int n = convert(codePage, flags, wide.data(), length, nullptr, 0, defaultChar, lossyFlag);
  // Only UTF-8 can reach this retry, since no other code page sets flags.
  if (n <= 0 && flags != 0) {
    // Not representable as it stands: convert with replacement characters and call it lossy.
    flags = 0;
    lossy = TRUE;
    n = convert(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  }
  // A sizing failure, including one after the retry, is reported to the caller as lossy.
  if (n <= 0) {
    if (usedDefault) *usedDefault = true;
    return false;
  }
  out.resize(static_cast<size_t>(n));
  int written = convert(codePage, flags, wide.data(), length, out.data(), n, defaultChar, lossyFlag);
  // When the filling pass writes a different count than the sizing pass gave, the output is
  // dropped rather than left half-filled.
  if (written != n) {
    out.clear();
    if (usedDefault) *usedDefault = true;
    return false;
  }
  if (usedDefault) *usedDefault = lossy != FALSE;
  return true;
}

// The same two-pass pattern in the other direction, with no flags. It has no lossy report, only
// success or failure, and a failure leaves out empty.
bool wideFromCodePage(UINT codePage, const std::string& narrow, std::wstring& out) {
  out.clear();
  if (narrow.empty()) return true;
  const int length = static_cast<int>(narrow.size());
  int n = MultiByteToWideChar(codePage, 0, narrow.data(), length, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  if (MultiByteToWideChar(codePage, 0, narrow.data(), length, out.data(), n) != n) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace wendle

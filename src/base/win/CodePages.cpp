/*
 * Converts between UTF-16 and narrow text of a chosen code page, and reads long path names and the
 * program's file name through the growing-buffer call. Each conversion first asks the system for
 * the length, then converts into a buffer of exactly that size, and any other written length is a
 * failure. toWide and toNarrow use the code page of the narrow file functions at call time, and
 * log failures instead of returning them.
 */
#include "base/win/CodePages.h"

#include "base/FileText.h"
#include "base/Format.h"
#include "base/Log.h"
#include "base/win/BufferCall.h"

namespace wendle {

bool takesNoDefaultChar(UINT codePage) {
  return codePage == CP_UTF8 || codePage == CP_UTF7 || codePage == 42 || (codePage >= 50220 && codePage <= 50229) ||
         codePage == 52936 || codePage == 54936 || (codePage >= 57002 && codePage <= 57011);
}

bool narrowInCodePage(UINT codePage, const std::wstring& wide, std::string& out, bool* usedDefault,
                      WideCharToMultiByteFn convert) {
  out.clear();
  if (usedDefault) *usedDefault = false;
  if (wide.empty()) return true;
  const int length = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  DWORD flags = 0;
  const char* defaultChar = "?";
  BOOL* lossyFlag = &lossy;
  // These code pages get no default character and no used-default flag, so lossy can only become
  // TRUE through the UTF-8 retry below.
  if (takesNoDefaultChar(codePage)) {
    defaultChar = nullptr;
    lossyFlag = nullptr;
    // UTF-8 reports an unpaired surrogate as an error with this flag: that is its loss.
    if (codePage == CP_UTF8) flags = WC_ERR_INVALID_CHARS;
  }
  int n = convert(codePage, flags, wide.data(), length, nullptr, 0, defaultChar, lossyFlag);
  // Only CP_UTF8 gets here with flags set: a lone surrogate fails the strict call, and the retry
  // without flags writes U+FFFD in its place.
  if (n <= 0 && flags != 0) {
    // Not representable as it stands: convert with replacement characters and call it lossy.
    flags = 0;
    lossy = TRUE;
    n = convert(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  }
  if (n <= 0) {
    if (usedDefault) *usedDefault = true;
    return false;
  }
  out.resize(static_cast<size_t>(n));
  // The flags, default character and flag pointer match the sizing call, so the written length
  // must equal n.
  int written = convert(codePage, flags, wide.data(), length, out.data(), n, defaultChar, lossyFlag);
  if (written != n) {
    out.clear();
    if (usedDefault) *usedDefault = true;
    return false;
  }
  if (usedDefault) *usedDefault = lossy != FALSE;
  return true;
}

bool wideFromCodePage(UINT codePage, const std::string& narrow, std::wstring& out, DWORD flags) {
  out.clear();
  if (narrow.empty()) return true;
  const int length = static_cast<int>(narrow.size());
  int n = MultiByteToWideChar(codePage, flags, narrow.data(), length, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  if (MultiByteToWideChar(codePage, flags, narrow.data(), length, out.data(), n) != n) {
    out.clear();
    return false;
  }
  return true;
}

std::wstring longPathName(const std::wstring& path) {
  std::wstring result;
  // On failure, or when the long form is past the buffer limit, the given path comes back
  // unchanged.
  if (!callWithBuffer(result, [&path](wchar_t* b, DWORD n) { return GetLongPathNameW(path.c_str(), b, n); }))
    return path;
  return result;
}

std::wstring moduleFileNameW() {
  std::wstring file;
  // A name that cannot be read, or one past kTextBufferSize, is logged and comes back empty.
  if (!callWithBuffer<wchar_t>(file, [](wchar_t* b, DWORD n) {
        DWORD r = GetModuleFileNameW(nullptr, b, n);
        return r >= n ? n : r;  // a cut name reports the full buffer: grow
      })) {
    DWORD err = GetLastError();
    logError("GetModuleFileNameW failed (%d)", static_cast<int>(err));
  }
  return file;
}

unsigned fileApiCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

LeadBytePredicate fileApiLeadBytePredicate() {
  UINT cp = fileApiCodePage();
  CPINFO info{};
  // Only double-byte code pages have lead bytes; UTF-8 and single-byte ones need no walk.
  if (!GetCPInfo(cp, &info) || info.MaxCharSize != 2) return nullptr;
  return [cp](unsigned char b) { return IsDBCSLeadByteEx(cp, b) != FALSE; };
}

bool fileApiToWide(const std::string& narrow, std::wstring& wide) {
  return wideFromCodePage(fileApiCodePage(), narrow, wide);
}

std::wstring toWide(const std::string& narrow) {
  std::wstring out;
  if (!wideFromCodePage(fileApiCodePage(), narrow, out)) {
    DWORD err = GetLastError();
    logError("MultiByteToWideChar failed (%d)", static_cast<int>(err));
    out = widenBytes(narrow);
  }
  return out;
}

std::string toNarrow(const std::wstring& wide, bool* usedDefault) {
  std::string out;
  bool lossy = false;
  // On failure out is empty and lossy is true, so the caller gets an empty text marked lossy.
  if (!narrowInCodePage(fileApiCodePage(), wide, out, &lossy)) {
    DWORD err = GetLastError();
    logError("WideCharToMultiByte failed (%d)", static_cast<int>(err));
  }
  if (usedDefault) *usedDefault = lossy;
  return out;
}

}  // namespace wendle

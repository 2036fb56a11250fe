// Narrow text of the Windows file functions: its code page (ANSI, or OEM when
// the file functions are set to OEM), its lead bytes, and conversions to and
// from UTF-16 with that code page (base/win/CodePages.h has the system's rules
// for each code page). Implemented for Windows in base/win/CodePages.cpp.
#pragma once

#include <functional>
#include <string>

namespace wendle {

// Tells whether a byte is the lead byte of a double-byte character in the code
// page of a narrow text (Windows: IsDBCSLeadByteEx). Empty: a single-byte or
// UTF-8 code page, where no byte of a longer character equals '\\' or '/'.
using LeadBytePredicate = std::function<bool(unsigned char)>;

unsigned fileApiCodePage();
LeadBytePredicate fileApiLeadBytePredicate();

// toWide: a text that cannot be converted comes back widened byte by byte (and
// the failure is logged). toNarrow: usedDefault (when not null) tells whether
// a character had no narrow form; a failed conversion sets it and returns an
// empty text, so that no caller takes the empty text as the lossless result.
std::wstring toWide(const std::string& narrow);
std::string toNarrow(const std::wstring& wide, bool* usedDefault);
// The same conversion for the embedded-name rule: false when it fails.
bool fileApiToWide(const std::string& narrow, std::wstring& wide);

// The running executable's path as GetModuleFileNameW reports it (not cached).
std::wstring moduleFileNameW();
// The long form of path (GetLongPathNameW), or path itself when it has none
// (it does not exist, or the long form does not fit the working text limit).
std::wstring longPathName(const std::wstring& path);

}  // namespace wendle

// Options files saved as UTF-8 with a byte-order mark (as Notepad writes
// them): the mark, and the strict conversion of one line to the text that the
// narrow code page can hold.
#pragma once

#include <string>

namespace wendle {

class LaunchSystem;

// The UTF-8 byte-order mark.
constexpr const char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr size_t kUtf8MarkLength = 3;

bool startsWithUtf8Mark(const std::string& bytes);

// Strict UTF-8 to wide text (UTF-16 where wchar_t is 16 bits): false for an
// invalid, overlong or truncated sequence, a surrogate or a value past U+10FFFF.
bool decodeUtf8(const std::string& bytes, std::wstring& out);

// One line of a marked file as wide text whose every character the file
// functions' code page holds exactly: false when the bytes are no UTF-8 or a
// character has no narrow form, or only a substitute (a best fit such as "e"
// for "é"), found as a conversion that does not come back unchanged.
bool utf8LineForCodePage(LaunchSystem& system, const std::string& bytes, std::wstring& line);

}  // namespace wendle

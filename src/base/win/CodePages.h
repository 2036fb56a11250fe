// Conversions between narrow text of a given code page and UTF-16, with the
// system's rules for each code page: for CP_UTF8 (and the other code pages
// that take no default character) WideCharToMultiByte is called without a
// default character and a used-default flag, which Windows refuses for them
// with error 87; loss is then detected with WC_ERR_INVALID_CHARS instead.
// A zero result for a non-empty input is a failure, never an empty text.
#pragma once

#include <windows.h>

#include <string>

namespace wendle {

using WideCharToMultiByteFn = int(WINAPI*)(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL);

// UTF-16 to narrow text of codePage; usedDefault (when not null) tells whether a
// character had no narrow form ('?' or U+FFFD stands in its place). Returns
// false, with out empty and usedDefault set, when the conversion fails.
// convert is the system call (a parameter so that tests can hold it to the
// Windows rules that Wine does not enforce).
bool narrowInCodePage(UINT codePage, const std::wstring& wide, std::string& out, bool* usedDefault,
                      WideCharToMultiByteFn convert = &WideCharToMultiByte);

// Narrow text of codePage to UTF-16; false (out empty) when the conversion
// fails. flags: MB_ERR_INVALID_CHARS also refuses a byte sequence that is not
// valid in the code page (without it, such bytes become U+FFFD or a best fit).
// GetLastError() tells why after a failure.
bool wideFromCodePage(UINT codePage, const std::string& narrow, std::wstring& out, DWORD flags = 0);

// True for the code pages that refuse a default character and a used-default flag.
bool takesNoDefaultChar(UINT codePage);

}  // namespace wendle

// printf-style formatting with the Windows conventions on every platform.
//
// Width convention: in a wide format "%s"/"%c" take wide text/characters and
// "%S"/"%C" narrow ones; in a narrow format it is the other way round. "%hs",
// "%hc" are always narrow, "%ls", "%ws", "%lc", "%wc" always wide.
//
// Supported: flags - + space # 0; a field width and a precision, each as digits
// or '*' (taken from the arguments); length prefixes hh h l ll L I I32 I64 j z t w;
// conversions d i u o x X c C s S p e E f F g G a A and %%. "%p" prints the
// pointer as the Windows C runtime does: upper-case hex, zero-padded to the
// pointer's width, no prefix.
//
// A conversion the formatter does not know (including "%n", which would write
// through an argument) is refused: its argument is consumed as one pointer-sized
// value, "[unknown format %q]" stands in its place, and the refusal handler (when
// installed) is called with the conversion's text. Tests install a handler that
// fails the test.
//
// Results are std::wstring/std::string, so nothing is ever cut or overrun.
#pragma once

#include <cstdarg>
#include <string>

namespace wendle {

std::wstring formatW(const wchar_t* fmt, ...);
std::wstring vformatW(const wchar_t* fmt, va_list args);
std::string formatA(const char* fmt, ...);
std::string vformatA(const char* fmt, va_list args);

// Called with the text of a refused conversion (for example "%q" or "%n").
using FormatRefusalHandler = void (*)(const std::string& conversion);
// Installs the handler (nullptr: none); returns the one it replaces.
FormatRefusalHandler setFormatRefusalHandler(FormatRefusalHandler handler);

// Byte-for-byte widening: every byte becomes the UTF-16 unit of the same value.
std::wstring widenBytes(const std::string& narrow);

}  // namespace wendle

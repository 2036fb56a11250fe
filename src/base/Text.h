// Small text rules every room shares: the working text limit and prefix tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wendle {

// Working texts hold this many characters (bytes or UTF-16 units), terminator
// included, unless a rule names a limit of its own: a longer value keeps
// kTextBufferSize - 1 characters.
constexpr int32_t kTextBufferSize = 6000;

// True when text begins with prefix (compared unit by unit, case-sensitively).
// (No substr or compare at a position: their range checks would bring an
// exception path into every caller.)
inline bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::char_traits<char>::compare(text.data(), prefix.data(), prefix.size()) == 0;
}
inline bool startsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() &&
         std::char_traits<wchar_t>::compare(text.data(), prefix.data(), prefix.size()) == 0;
}

// A program path for a command line that Windows splits (CreateProcess, the
// service manager): in double quotes when it holds a blank, else as it is.
// Paths hold no double quote, so no escaping is needed.
inline std::string quotedProgramPath(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

}  // namespace wendle

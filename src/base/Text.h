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
inline bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
inline bool startsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A program path for a command line that Windows splits (CreateProcess, the
// service manager): in double quotes when it holds a blank, else as it is.
// Paths hold no double quote, so no escaping is needed.
inline std::string quotedProgramPath(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

}  // namespace wendle

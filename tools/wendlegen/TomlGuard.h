// Guards around Debian's toml++ 3.3.0, which has two faults that inputs
// reach: an internal assertion (aborts a debug build, undefined behaviour with
// NDEBUG) for a table header that does not start with a key ("[,"), refused
// here with its position before the library sees it; and an unreachable point
// (undefined behaviour) in its test for non-ASCII whitespace, which some
// characters reach (U+00A1 to U+0499 and a few other blocks: "a§", or after a
// backslash in a multi-line string). Those characters are handed to the
// library as stand-ins of the same kind (not whitespace, one code point each,
// so positions stay), and put back in every parsed string afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace wendle::gen {

struct TomlInputProblem {
  int line = 0;    // 1-based
  int column = 0;  // 1-based, in characters
  std::string text;
};

// False, with the problem, when the text holds a construct that is invalid
// TOML and would reach a fault of the library.
bool checkTomlInput(const std::string& text, TomlInputProblem& problem);

// The text with every character that reaches the library's fault replaced by
// its stand-in in a private use plane that the text does not use itself
// (standInBase). Returns 1 when something was replaced, 0 when nothing
// needed it, -1 when such characters meet a text that uses both planes.
int sanitizeTomlText(const std::string& text, std::string& out, uint32_t& standInBase);
// Puts the characters back (in parsed strings and error texts).
std::string restoreTomlText(const std::string& text, uint32_t standInBase);

// The library's assertion macro (Toml.h) reports here instead of aborting; the
// parse that raised it is then reported as failed. Returns and clears the
// expression of the first assertion raised since the last call (empty: none).
void noteTomlPrecondition(const char* expression) noexcept;
std::string takeTomlPrecondition();

}  // namespace wendle::gen

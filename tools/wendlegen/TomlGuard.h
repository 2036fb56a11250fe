// Guards around Debian's toml++ 3.3.0, which has faults that some invalid
// inputs reach: an internal assertion (aborts a debug build, undefined
// behaviour with NDEBUG) for a table header that does not start with a key
// ("[,"), and an unreachable point (undefined behaviour) for characters
// U+00A1 to U+0499 outside strings and comments ("a§"). Every input those
// paths need is invalid TOML, so it is refused here, with its position,
// before the library sees it.
#pragma once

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

// The library's assertion macro (Toml.h) reports here instead of aborting; the
// parse that raised it is then reported as failed. Returns and clears the
// expression of the first assertion raised since the last call (empty: none).
void noteTomlPrecondition(const char* expression) noexcept;
std::string takeTomlPrecondition();

}  // namespace wendle::gen

// Names of embedded files are data read from the launcher's own file. A name
// is only written below the extraction directory: it may hold at most one
// directory level ("lib\a.jar") and nothing that leads elsewhere.
// One rule for the launcher (before a file is created), the generator (before
// a name is written) and `wendlegen inspect --extract` (before a file is written).
#pragma once

#include <string>

namespace wendle {

// Why the name is refused, or nullptr when it is accepted. The rule works on
// UTF-16 text. Refused: an empty name or component; an absolute path (leading
// "\" or "/"); a drive, or any other ":" (alternate data streams); a forward
// slash; more than one directory level; a component made only of dots and
// blanks ("..", ".", ". ."), or ending in a dot or a blank (Windows drops
// those, so the name would not be the one written); a character that Windows
// file names cannot hold; a device name (CON, NUL, COM1, LPT¹, ...) as a
// component, whatever its extension.
const char* embeddedNameProblemW(const std::wstring& name);

// Converts narrow text to UTF-16; false when the text cannot be converted.
using NarrowToWide = bool (*)(const std::string& narrow, std::wstring& wide);

// The rule for a narrow name: converted with toWide (the launcher passes the
// conversion in the file functions' code page), or, when toWide is null, with
// every byte taken as the character of the same value (the generator's settings
// text). A name that cannot be converted is refused.
const char* embeddedNameProblem(const std::string& name, NarrowToWide toWide = nullptr);

inline bool isAcceptedEmbeddedName(const std::string& name, NarrowToWide toWide = nullptr) {
  return embeddedNameProblem(name, toWide) == nullptr;
}

}  // namespace wendle

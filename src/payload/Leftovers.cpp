/*
 * Recognises the names of extraction directories and derives each one's reserved file name, using
 * two helpers: one tests a run of digits, the other a fixed lowercase text.
 */
#include "payload/Leftovers.h"

#include <cctype>

namespace wendle {
namespace {

bool hasDigits(const std::string& text, size_t from, size_t to, bool hex, size_t most) {
  if (to <= from || to - from > most) return false;
  for (size_t i = from; i < to; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!(hex ? std::isxdigit(c) : std::isdigit(c))) return false;
  }
  return true;
}

// Only the text's characters are lowered, so expected must be written in lowercase; running past
// the end of text counts as a mismatch.
bool sameLetters(const std::string& text, size_t at, const char* expected) {
  for (size_t i = 0; expected[i] != '\0'; ++i) {
    if (at + i >= text.size() || std::tolower(static_cast<unsigned char>(text[at + i])) != expected[i]) return false;
  }
  return true;
}

}  // namespace

// For example "wdlA3.tmp_dir-5": "wdl" matches, the first dot is at 5, "A3" is hex, ".tmp_dir"
// follows, the dash at 13 is skipped and "5" is the decimal run.
bool isExtractionDirName(const std::string& name) {
  if (!sameLetters(name, 0, "wdl")) return false;
  size_t dot = name.find('.');
  if (dot == std::string::npos || !hasDigits(name, 3, dot, true, 4)) return false;
  if (!sameLetters(name, dot, ".tmp_dir")) return false;
  size_t digits = dot + 8;
  if (digits < name.size() && name[digits] == '-') ++digits;
  return hasDigits(name, digits, name.size(), false, 10);
}

std::string reservedFileOf(const std::string& dirName) {
  size_t dot = dirName.find('.');
  return dot == std::string::npos ? dirName : dirName.substr(0, dot + 4);  // through ".tmp"
}

}  // namespace wendle

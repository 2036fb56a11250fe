#include "TomlGuard.h"

#include <cstdint>

namespace wendle::gen {
namespace {

thread_local const char* raisedPrecondition = nullptr;

// The code points for which the library's non-ASCII whitespace test reaches
// its unreachable point (its lookup handles only some of its own blocks).
bool breaksWhitespaceTest(uint32_t c) {
  if (c < 0xA0 || c > 0xFEFF || c == 0xA0 || c == 0x3000 || c == 0xFEFF) return false;
  switch ((c - 0xA0) / 0x3FA) {
    case 0: return true;
    case 5: return c != 0x1680 && c != 0x180E;
    case 7: return !((c >= 0x2000 && c <= 0x200B) || (c >= 0x205F && c <= 0x2060) || c == 0x202F);
    case 11:
    case 63: return true;
    default: return false;
  }
}

bool isKeyStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '"' || c == '\'' || c == ']';
}

// Walks the text as TOML's lexical structure: strings and comments (where any
// character may stand) are skipped; the rest is checked.
class Scanner {
 public:
  Scanner(const std::string& text, TomlInputProblem& problem) : t_(text), problem_(problem) {}

  bool run() {
    if (t_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;  // a byte-order mark
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (c == '#') {
        skipComment();
      } else if (c == '"' || c == '\'') {
        if (!skipString(c)) return problem_.text.empty();  // unterminated: the library reports it
      } else if (c == '\n') {
        if (depth_ == 0) valueLine_ = false;
        lineHasText_ = false;
        advance();
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        return fail("a character outside ASCII is only allowed in strings and comments");
      } else {
        if (c == '=' && depth_ == 0) valueLine_ = true;
        if (c == '[' || c == '{') {
          if (depth_ > 0 || valueLine_) {
            ++depth_;
          } else if (c == '[' && !lineHasText_ && !headerStartsWithKey()) {
            return false;
          }
        } else if ((c == ']' || c == '}') && depth_ > 0) {
          --depth_;
        }
        if (c != ' ' && c != '\t' && c != '\r') lineHasText_ = true;
        advance();
      }
    }
    return true;
  }

 private:
  void advance() {
    unsigned char c = static_cast<unsigned char>(t_[i_++]);
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column_;  // continuation bytes do not start a character
    }
  }

  bool fail(const char* what) {
    problem_.line = line_;
    problem_.column = column_;
    problem_.text = what;
    return false;
  }

  void skipComment() {
    while (i_ < t_.size() && t_[i_] != '\n') advance();
  }

  bool startsWith(const char* s) const { return t_.compare(i_, 3, s) == 0; }

  // The code point that starts at i_ (malformed UTF-8 gives its first byte).
  uint32_t codePoint() const {
    unsigned char b = static_cast<unsigned char>(t_[i_]);
    size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (i_ + extra >= t_.size() && extra > 0) return b;
    uint32_t c = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : extra == 1 ? b & 0x1Fu : b;
    for (size_t k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(t_[i_ + k]) & 0x3Fu);
    return c;
  }

  // Skips a basic or literal string, single- or multi-line. False at the end
  // of the text (unterminated) or, with problem_ set, at a character the
  // library cannot take.
  bool skipString(char quote) {
    const char* triple = quote == '"' ? "\"\"\"" : "'''";
    const bool multi = startsWith(triple);
    for (int k = 0; k < (multi ? 3 : 1); ++k) advance();
    bool skippingBlanks = false;  // after a line-ending backslash of a multi-line basic string
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (skippingBlanks && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
        skippingBlanks = false;
        // The library tests this character for whitespace.
        if (breaksWhitespaceTest(codePoint()))
          return fail("the TOML reader cannot take this character after a line-ending backslash");
      }
      if (c == '\\' && quote == '"') {
        advance();
        if (multi) {
          // The library tests the escaped character for whitespace, and after
          // blanks the first character that follows them.
          if (i_ < t_.size() && breaksWhitespaceTest(codePoint()))
            return fail("the TOML reader cannot take this character after a backslash");
          size_t j = i_;
          while (j < t_.size() && (t_[j] == ' ' || t_[j] == '\t' || t_[j] == '\r')) ++j;
          if (j > i_ && j < t_.size()) {
            while (i_ < j) advance();
            if (breaksWhitespaceTest(codePoint()))
              return fail("the TOML reader cannot take this character after a backslash");
            skippingBlanks = t_[j] == '\n';
            if (!skippingBlanks) continue;  // the library reports the misplaced backslash
          } else {
            skippingBlanks = j < t_.size() && t_[j] == '\n';
          }
        }
        if (i_ < t_.size() && !skippingBlanks) advance();
        continue;
      }
      if (c == '\n' && !multi) return true;  // the library reports the broken string
      if (c == quote && (!multi || startsWith(triple))) {
        for (int k = 0; k < (multi ? 3 : 1); ++k) advance();
        // A multi-line string may end in up to two more quotes.
        for (int k = 0; multi && k < 2 && i_ < t_.size() && t_[i_] == quote; ++k) advance();
        return true;
      }
      advance();
    }
    return false;
  }

  // At a table header's '[': the first thing after "[" or "[[" and blanks must
  // start a key (or be the closing bracket, which the library reports).
  bool headerStartsWithKey() {
    size_t j = i_ + 1;
    if (j < t_.size() && t_[j] == '[') ++j;
    while (j < t_.size() && (t_[j] == ' ' || t_[j] == '\t')) ++j;
    if (j < t_.size() && isKeyStart(t_[j])) return true;
    while (i_ < j) advance();
    return fail("a table header must start with a key");
  }

  const std::string& t_;
  TomlInputProblem& problem_;
  size_t i_ = 0;
  int line_ = 1, column_ = 1;
  int depth_ = 0;           // open brackets and braces of a value
  bool valueLine_ = false;  // an '=' outside brackets on this line
  bool lineHasText_ = false;
};

}  // namespace

bool checkTomlInput(const std::string& text, TomlInputProblem& problem) { return Scanner(text, problem).run(); }

void noteTomlPrecondition(const char* expression) noexcept {
  if (raisedPrecondition == nullptr) raisedPrecondition = expression;
}

std::string takeTomlPrecondition() {
  std::string s = raisedPrecondition ? raisedPrecondition : "";
  raisedPrecondition = nullptr;
  return s;
}

}  // namespace wendle::gen

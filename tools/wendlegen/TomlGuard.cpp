#include "TomlGuard.h"

namespace wendle::gen {
namespace {

thread_local const char* raisedPrecondition = nullptr;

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
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (c == '#') {
        skipComment();
      } else if (c == '"' || c == '\'') {
        if (!skipString(c)) return true;  // unterminated: the library reports it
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

  // Skips a basic or literal string, single- or multi-line.
  bool skipString(char quote) {
    const bool multi = startsWith(quote == '"' ? "\"\"\"" : "'''");
    for (int k = 0; k < (multi ? 3 : 1); ++k) advance();
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (c == '\\' && quote == '"') {
        advance();
        if (i_ < t_.size()) advance();
        continue;
      }
      if (c == '\n' && !multi) return true;  // the library reports the broken string
      if (c == quote && (!multi || startsWith(quote == '"' ? "\"\"\"" : "'''"))) {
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

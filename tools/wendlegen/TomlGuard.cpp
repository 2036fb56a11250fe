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
        if (!skipString(c)) return true;  // unterminated: the library reports it
      } else if (c == '\n') {
        if (depth_ == 0) valueLine_ = false;
        lineHasText_ = false;
        advance();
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

  // Skips a basic or literal string, single- or multi-line. False at the end
  // of the text (unterminated).
  bool skipString(char quote) {
    const char* triple = quote == '"' ? "\"\"\"" : "'''";
    const bool multi = startsWith(triple);
    for (int k = 0; k < (multi ? 3 : 1); ++k) advance();
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (c == '\\' && quote == '"') {
        advance();
        if (i_ < t_.size()) advance();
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

// UTF-8 decoding and encoding for the sanitiser; malformed bytes are kept as they are.
size_t decode(const std::string& t, size_t i, uint32_t& c) {
  unsigned char b = static_cast<unsigned char>(t[i]);
  size_t extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC0 && b < 0xE0 ? 1 : 0;
  c = b;
  if (extra == 0 || i + extra >= t.size()) return 1;
  uint32_t v = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : b & 0x1Fu;
  for (size_t k = 1; k <= extra; ++k) {
    unsigned char n = static_cast<unsigned char>(t[i + k]);
    if ((n & 0xC0) != 0x80) return 1;
    v = (v << 6) | (n & 0x3Fu);
  }
  c = v;
  return extra + 1;
}

void encode(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Stand-ins in a supplementary private use plane (15, or 16 when the text
// uses plane 15 itself), which the library's whitespace test passes by.
constexpr uint32_t kPlane15 = 0xF0000, kPlane16 = 0x100000;

bool usesPlane(const std::string& text, uint32_t plane) {
  for (size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    size_t n = decode(text, i, c);
    if (n == 4 && c >= plane && c < plane + 0x10000) return true;
    i += n;
  }
  return false;
}

}  // namespace

int sanitizeTomlText(const std::string& text, std::string& out, uint32_t& standInBase) {
  out.clear();
  standInBase = !usesPlane(text, kPlane15) ? kPlane15 : !usesPlane(text, kPlane16) ? kPlane16 : 0;
  bool changed = false;
  for (size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    size_t n = decode(text, i, c);
    if (n > 1 && breaksWhitespaceTest(c)) {
      if (standInBase == 0) return -1;
      encode(standInBase + c, out);
      changed = true;
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return changed ? 1 : 0;
}

std::string restoreTomlText(const std::string& text, uint32_t standInBase) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    size_t n = decode(text, i, c);
    if (n == 4 && c >= standInBase && c < standInBase + 0x10000 && breaksWhitespaceTest(c - standInBase))
      encode(c - standInBase, out);
    else
      out.append(text, i, n);
    i += n;
  }
  return out;
}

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

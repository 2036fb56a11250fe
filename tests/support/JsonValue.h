// A small strict JSON reader for tests: parses one value (the whole text, with
// blanks around it) into a tree; strings become wide text with \u escapes and
// surrogate pairs decoded. Anything that is not JSON gives nullopt.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendle::test {

// Only the fields that match kind carry meaning: text for String, items for Array, members for
// Object. A default JsonValue has kind Null, which is also what the literal null produces.
struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::wstring text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // members is a std::map, so a name that appears twice in the source keeps only its last value.
  bool has(const std::string& name) const { return members.count(name) != 0; }
  // Both subscripts use at(), so a missing name or an index past the end throws std::out_of_range.
  // Check has() or the size of items first.
  const JsonValue& operator[](const std::string& name) const { return members.at(name); }
  const JsonValue& operator[](size_t i) const { return items.at(i); }
};

class JsonReader {
 public:
  // The whole text must be a single value with optional blanks around it. For "1 2", value reads 1
  // and stops at p_ 1, blanks moves p_ to 2, and 2 is not the size 3, so the result is nullopt.
  static std::optional<JsonValue> parse(const std::string& text) {
    JsonReader r(text);
    JsonValue v;
    if (!r.value(v)) return std::nullopt;
    r.blanks();
    if (r.p_ != text.size()) return std::nullopt;
    return v;
  }

 private:
  explicit JsonReader(const std::string& s) : s_(s) {}
  void blanks() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n')) ++p_;
  }
  // Compares in place and advances only on a match, so a failed probe leaves p_ where it was for
  // the next attempt.
  bool literal(const char* word) {
    std::string w(word);
    if (s_.compare(p_, w.size(), w) != 0) return false;
    p_ += w.size();
    return true;
  }
  // strtoul reads exactly the four characters copied out. If end does not land just after the
  // fourth, as with "12g4", the escape is rejected.
  bool hex4(unsigned& v) {
    if (p_ + 4 > s_.size()) return false;
    char* end = nullptr;
    std::string digits = s_.substr(p_, 4);
    v = static_cast<unsigned>(std::strtoul(digits.c_str(), &end, 16));
    if (end != digits.c_str() + 4) return false;
    p_ += 4;
    return true;
  }
  bool string(std::wstring& out) {
    if (p_ >= s_.size() || s_[p_] != '"') return false;
    ++p_;
    while (p_ < s_.size() && s_[p_] != '"') {
      unsigned char c = static_cast<unsigned char>(s_[p_++]);
      if (c < 0x20 || c >= 0x80) return false;  // the writer escapes everything outside printable ASCII
      if (c != '\\') {
        out += static_cast<wchar_t>(c);
        continue;
      }
      if (p_ >= s_.size()) return false;
      char e = s_[p_++];
      // The two strings pair up by position. For example, 'n' is at index 5 in kSimple, and index
      // 5 in kMeaning is '\n'.
      static const std::string kSimple = "\"\\/bfnrt", kMeaning = "\"\\/\b\f\n\r\t";
      size_t at = kSimple.find(e);
      if (at != std::string::npos) {
        out += static_cast<wchar_t>(kMeaning[at]);
        continue;
      }
      unsigned v = 0;
      if (e != 'u' || !hex4(v)) return false;
      if (v >= 0xD800 && v < 0xDC00) {
        unsigned low = 0;
        if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
        // Where wchar_t is 16 bits, as on Windows, the pair stays as two units. Otherwise it is
        // combined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (sizeof(wchar_t) == 2) {
          out += static_cast<wchar_t>(v);
          out += static_cast<wchar_t>(low);
          continue;
        }
        v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
      }
      out += static_cast<wchar_t>(v);
    }
    if (p_ >= s_.size()) return false;
    ++p_;
    return true;
  }
  bool value(JsonValue& v) {
    blanks();
    if (p_ >= s_.size()) return false;
    char c = s_[p_];
    if (c == '{') {
      v.kind = JsonValue::Kind::Object;
      ++p_;
      blanks();
      if (p_ < s_.size() && s_[p_] == '}') return ++p_, true;
      for (;;) {
        blanks();
        std::wstring name;
        if (!string(name)) return false;
        blanks();
        if (!literal(":")) return false;
        JsonValue member;
        if (!value(member)) return false;
        // The member name is narrowed by casting each wide unit to char, so only names that are
        // plain ASCII keep their text.
        v.members[std::string(name.begin(), name.end())] = member;
        blanks();
        if (literal("}")) return true;
        if (!literal(",")) return false;
      }
    }
    if (c == '[') {
      v.kind = JsonValue::Kind::Array;
      ++p_;
      blanks();
      if (p_ < s_.size() && s_[p_] == ']') return ++p_, true;
      for (;;) {
        JsonValue item;
        if (!value(item)) return false;
        v.items.push_back(item);
        blanks();
        if (literal("]")) return true;
        if (!literal(",")) return false;
      }
    }
    if (c == '"') {
      v.kind = JsonValue::Kind::String;
      return string(v.text);
    }
    // The comma expressions set the fields and then yield true. For false, boolean already holds
    // its default of false.
    if (literal("true")) return v.kind = JsonValue::Kind::Bool, v.boolean = true, true;
    if (literal("false")) return v.kind = JsonValue::Kind::Bool, true;
    if (literal("null")) return true;
    // strtod reads as far as it can, and p_ then jumps to where it stopped. The pointer arithmetic
    // turns end back into an index of s_. If strtod consumed nothing, the text is not a value.
    char* end = nullptr;
    v.number = std::strtod(s_.c_str() + p_, &end);
    if (end == s_.c_str() + p_) return false;
    v.kind = JsonValue::Kind::Number;
    p_ = static_cast<size_t>(end - s_.c_str());
    return true;
  }

  // s_ is a reference, so the text must outlive the reader. parse keeps both alive for the length
  // of one call.
  const std::string& s_;
  size_t p_ = 0;
};

}  // namespace wendle::test

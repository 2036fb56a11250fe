/*
 * Implements printf-style formatting with one engine that works in wide units for both narrow and
 * wide formats. vformatW and vformatA copy the caller's argument list and hand the format to
 * vformatWith. It copies literal units, parses each directive into a Directive, takes the argument
 * by the length prefix, and builds the field through integerField, floatingField or convertText
 * before padding it to the width. vformatA first widens its format byte by byte, then narrows the
 * result by keeping each unit's low byte. The refusal handler is shared state, consulted only for
 * unknown conversions.
 */
#include "base/Format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace wendle {
namespace {

// Installed by setFormatRefusalHandler; while null, a refused conversion only leaves its bracketed
// marker in the output.
FormatRefusalHandler refusalHandler = nullptr;

// Field widths and precisions are capped so that a damaged format cannot ask for an absurd field.
constexpr long long kFieldCap = 1 << 20;

// One formatter for both widths: a narrow format is widened byte by byte,
// formatted into wide units, and narrowed back, so the executable carries the
// formatter once. Every unit of a narrow result is below 0x100: the format's
// bytes and narrow arguments keep their values, and wide characters beyond
// ASCII become '?' in narrow output.
wchar_t outputUnit(wchar_t c, bool narrowOut) {
  return narrowOut && static_cast<uint32_t>(c) > 0x7F ? L'?' : c;
}
// The byte goes through unsigned char so that a byte such as 0xE9 becomes unit 0xE9 rather than a
// sign-extended value.
wchar_t outputUnit(char c, bool) { return static_cast<wchar_t>(static_cast<unsigned char>(c)); }

// At most limit units of s (limit < 0: up to the terminator), converted.
template <typename Src>
std::wstring convertText(const Src* s, long long limit, bool narrowOut) {
  std::wstring out;
  // Stops at the terminator or after limit units, so "%.3s" of "abcdef" yields "abc", and a text
  // shorter than the limit is read only up to its terminator.
  for (long long i = 0; (limit < 0 || i < limit) && s[i]; ++i) out.push_back(outputUnit(s[i], narrowOut));
  return out;
}

std::wstring fromAscii(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// One conversion directive of a format: flags, width, precision, length prefix.
struct Directive {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  long long width = -1;      // -1: none
  long long precision = -1;  // -1: none
  enum Length { kDefault, kChar, kShort, kLong, kLongLong, kLongDouble, k32, k64, kPtr, kMax, kSize, kDiff, kWide };
  Length length = kDefault;
};

// Builds the digits from the least significant end; the do-while gives "0" for zero rather than an
// empty text. Example: 255 in base 16 gives "ff".
std::string digitsOf(uint64_t value, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), set[value % base]);
    value /= base;
  } while (value != 0);
  return out;
}

// Signed and unsigned integers with the given length prefix.
int64_t takeSigned(Directive::Length length, va_list& args) {
  switch (length) {
    // Char and short arguments arrive promoted to int, so an int is read and then cast back to the
    // narrower type.
    case Directive::kChar: return static_cast<signed char>(va_arg(args, int));
    case Directive::kShort: return static_cast<short>(va_arg(args, int));
    case Directive::kLong: return va_arg(args, long);
    case Directive::kLongLong:
    case Directive::k64: return va_arg(args, long long);
    case Directive::k32: return va_arg(args, int32_t);
    case Directive::kPtr:
    case Directive::kDiff: return va_arg(args, ptrdiff_t);
    case Directive::kSize: return static_cast<int64_t>(va_arg(args, size_t));
    case Directive::kMax: return va_arg(args, intmax_t);
    default: return va_arg(args, int);
  }
}

uint64_t takeUnsigned(Directive::Length length, va_list& args) {
  switch (length) {
    case Directive::kChar: return static_cast<unsigned char>(va_arg(args, unsigned int));
    case Directive::kShort: return static_cast<unsigned short>(va_arg(args, unsigned int));
    case Directive::kLong: return va_arg(args, unsigned long);
    case Directive::kLongLong:
    case Directive::k64: return va_arg(args, unsigned long long);
    case Directive::k32: return va_arg(args, uint32_t);
    case Directive::kPtr:
    case Directive::kSize: return va_arg(args, size_t);
    case Directive::kDiff: return static_cast<uint64_t>(va_arg(args, ptrdiff_t));
    case Directive::kMax: return va_arg(args, uintmax_t);
    default: return va_arg(args, unsigned int);
  }
}

// Sign or prefix, zero padding from the precision or the '0' flag, then digits.
std::string integerField(const Directive& directive, const std::string& prefix, std::string digits) {
  // With a precision of zero, a zero value prints no digits, so "%.0d" of 0 gives an empty field
  // that only the width can pad.
  if (directive.precision == 0 && digits == "0") digits.clear();
  // The precision is a minimum digit count: "%.3d" of 7 gives "007".
  if (directive.precision > 0 && static_cast<long long>(digits.size()) < directive.precision)
    digits.insert(0, static_cast<size_t>(directive.precision) - digits.size(), '0');
  size_t total = prefix.size() + digits.size();
  // The '0' flag counts only without '-' and without a precision, and the zeros go after the sign
  // or prefix. Example: "%05d" of -42 has a total of 3 against a width of 5, so two zeros give
  // "-0042".
  if (directive.zero && !directive.left && directive.precision < 0 && directive.width > 0 && static_cast<long long>(total) < directive.width)
    digits.insert(0, static_cast<size_t>(directive.width) - total, '0');
  return prefix + digits;
}

std::string floatingField(const Directive& directive, char conversion, double value) {
  std::string f = "%";
  if (directive.left) f += '-';
  if (directive.plus) f += '+';
  if (directive.space) f += ' ';
  if (directive.alt) f += '#';
  if (directive.zero) f += '0';
  // The Directive is rebuilt into a C format string so that the C runtime applies the flags, width
  // and precision to floating values.
  if (directive.width >= 0) f += digitsOf(static_cast<uint64_t>(directive.width), 10, false);
  if (directive.precision >= 0) f += "." + digitsOf(static_cast<uint64_t>(directive.precision), 10, false);
  f += conversion;
  // The first snprintf only measures the result; the buffer then gets one more byte for the
  // terminator, which the returned text leaves out.
  int n = std::snprintf(nullptr, 0, f.c_str(), value);
  if (n <= 0) return std::string();
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), f.c_str(), value);
  return std::string(buf.data(), static_cast<size_t>(n));
}

// Reads a run of digits, capped.
long long readNumber(const wchar_t*& p) {
  long long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    // After each digit the value is held at kFieldCap (1048576), so "%99999999d" asks for a width
    // of 1048576.
    if (n > kFieldCap) n = kFieldCap;
  }
  return n;
}

// The format's width is the output's: narrowOut marks a narrow format.
std::wstring vformatWith(const wchar_t* fmt, va_list& args, bool narrowOut) {
  const bool wideFormat = !narrowOut;
  std::wstring out;
  for (const wchar_t* p = fmt; *p; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      continue;
    }
    // start keeps the position of the '%' so that a refused directive can be echoed in full.
    const wchar_t* start = p++;
    Directive directive;
    for (;; ++p) {
      if (*p == '-') directive.left = true;
      else if (*p == '+') directive.plus = true;
      else if (*p == ' ') directive.space = true;
      else if (*p == '#') directive.alt = true;
      else if (*p == '0') directive.zero = true;
      else break;
    }
    if (*p == '*') {
      // A negative '*' width means left alignment with its magnitude: a width argument of -6 gives
      // a left-aligned field of 6.
      long long w = va_arg(args, int);
      if (w < 0) {
        directive.left = true;
        w = -w;
      }
      directive.width = w > kFieldCap ? kFieldCap : w;
      ++p;
    } else if (*p >= '0' && *p <= '9') {
      directive.width = readNumber(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        int pr = va_arg(args, int);
        directive.precision = pr < 0 ? -1 : pr;  // a negative precision counts as none
        ++p;
      } else {
        directive.precision = readNumber(p);
      }
    }
    // Longer prefixes are tested before their shorter forms ("hh" before "h", "ll" before "l",
    // "I64" and "I32" before a bare 'I', which means pointer-sized).
    if (p[0] == 'h' && p[1] == 'h') { directive.length = Directive::kChar; p += 2; }
    else if (p[0] == 'h') { directive.length = Directive::kShort; ++p; }
    else if (p[0] == 'l' && p[1] == 'l') { directive.length = Directive::kLongLong; p += 2; }
    else if (p[0] == 'l') { directive.length = Directive::kLong; ++p; }
    else if (p[0] == 'L') { directive.length = Directive::kLongDouble; ++p; }
    else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') { directive.length = Directive::k64; p += 3; }
    else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') { directive.length = Directive::k32; p += 3; }
    else if (p[0] == 'I') { directive.length = Directive::kPtr; ++p; }
    else if (p[0] == 'j') { directive.length = Directive::kMax; ++p; }
    else if (p[0] == 'z') { directive.length = Directive::kSize; ++p; }
    else if (p[0] == 't') { directive.length = Directive::kDiff; ++p; }
    else if (p[0] == 'w') { directive.length = Directive::kWide; ++p; }

    std::wstring field;
    bool padWithZero = false;  // strings and characters pad with '0' under the '0' flag, as the C runtime does
    wchar_t conversion = *p;
    switch (conversion) {
      case 'd':
      case 'i': {
        int64_t v = takeSigned(directive.length, args);
        // The magnitude is taken in unsigned arithmetic, so the most negative 64-bit value still
        // yields its digits.
        uint64_t mag = v < 0 ? (0 - static_cast<uint64_t>(v)) : static_cast<uint64_t>(v);
        std::string sign = v < 0 ? "-" : directive.plus ? "+" : directive.space ? " " : "";
        field = fromAscii(integerField(directive, sign, digitsOf(mag, 10, false)));
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v = takeUnsigned(directive.length, args);
        unsigned base = conversion == 'u' ? 10 : conversion == 'o' ? 8 : 16;
        std::string prefix;
        // '#' adds "0x" or "0X" only to non-zero hex values. For octal it ensures one leading
        // zero, so 8 gives "010" and 0 stays "0".
        if (directive.alt && v != 0 && base == 16) prefix = conversion == 'x' ? "0x" : "0X";
        std::string digits = digitsOf(v, base, conversion == 'X');
        if (directive.alt && base == 8 && digits[0] != '0') digits.insert(digits.begin(), '0');
        field = fromAscii(integerField(directive, prefix, digits));
        break;
      }
      case 'p': {
        uintptr_t v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        std::string digits = digitsOf(v, 16, true);
        // Padded to two digits per pointer byte: on a 64-bit build 0x1A gives "000000000000001A".
        digits.insert(0, sizeof(void*) * 2 - digits.size(), '0');
        field = fromAscii(digits);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        double v = directive.length == Directive::kLongDouble ? static_cast<double>(va_arg(args, long double))
                                                    : va_arg(args, double);
        field = fromAscii(floatingField(directive, static_cast<char>(conversion), v));
        directive.width = -1;  // the C runtime applied width and flags already
        break;
      }
      case 'c':
      case 'C': {
        // The character is wide under 'l' or 'w' and narrow under 'h'. Otherwise the lower-case
        // conversion matches the format's own width, so in a wide format "%c" is wide and in a
        // narrow one "%C" is.
        bool argIsWide = directive.length == Directive::kLong || directive.length == Directive::kWide ||
                         (directive.length != Directive::kShort && (wideFormat == (conversion == 'c')));
        // Both character widths arrive promoted to int, so one int is read either way.
        int v = va_arg(args, int);
        if (argIsWide) field.push_back(outputUnit(static_cast<wchar_t>(v), narrowOut));
        else field.push_back(outputUnit(static_cast<char>(v), narrowOut));
        padWithZero = directive.zero;
        break;
      }
      case 's':
      case 'S': {
        bool argIsWide = directive.length == Directive::kLong || directive.length == Directive::kWide ||
                         (directive.length != Directive::kShort && (wideFormat == (conversion == 's')));
        if (argIsWide) {
          const wchar_t* s = va_arg(args, const wchar_t*);
          // A null pointer prints "(null)", which is still cut to the precision.
          field = s ? convertText(s, directive.precision, narrowOut)
                    : convertText("(null)", directive.precision, narrowOut);
        } else {
          const char* s = va_arg(args, const char*);
          field = convertText(s ? s : "(null)", directive.precision, narrowOut);
        }
        padWithZero = directive.zero;
        break;
      }
      case '%':
        field.push_back('%');
        break;
      default: {
        // Unknown conversion (or "%n"): refused; its argument is taken as one
        // pointer-sized value so that the conversions after it stay in step.
        std::wstring text(start, p + (*p ? 1 : 0));
        std::string narrow;
        for (wchar_t c : text) narrow.push_back(static_cast<uint32_t>(c) < 0x80 ? static_cast<char>(c) : '?');
        if (*p) (void)va_arg(args, void*);
        if (refusalHandler != nullptr) refusalHandler(narrow);
        out += fromAscii("[unknown format " + narrow + "]");
        // A directive cut off by the end of the format ends formatting here, because the loop's
        // ++p would step past the terminator.
        if (!*p) return out;
        continue;
      }
    }
    // A field shorter than the width gets blanks on the right under '-'. Otherwise it gets blanks
    // on the left, or zeros for strings and characters under '0'; integers already carry their
    // zeros. Example: "%5s" of "ab" gives "   ab".
    if (directive.width > 0 && static_cast<long long>(field.size()) < directive.width) {
      size_t fill = static_cast<size_t>(directive.width) - field.size();
      if (directive.left) field.append(fill, L' ');
      else field.insert(0, fill, padWithZero ? L'0' : L' ');
    }
    out += field;
  }
  return out;
}

}  // namespace

FormatRefusalHandler setFormatRefusalHandler(FormatRefusalHandler handler) {
  FormatRefusalHandler old = refusalHandler;
  refusalHandler = handler;
  return old;
}

// vformatWith advances the list it is given, so it works on a copy and the caller's args stay
// usable. A null format gives empty text.
std::wstring vformatW(const wchar_t* fmt, va_list args) {
  if (fmt == nullptr) return std::wstring();
  va_list copy;
  va_copy(copy, args);
  std::wstring out = vformatWith(fmt, copy, false);
  va_end(copy);
  return out;
}

std::string vformatA(const char* fmt, va_list args) {
  if (fmt == nullptr) return std::string();
  va_list copy;
  va_copy(copy, args);
  // Keeping each unit's low byte loses nothing, since every unit of a narrow-output result is
  // below 0x100.
  std::wstring out = vformatWith(widenBytes(fmt).c_str(), copy, true);
  va_end(copy);
  return std::string(out.begin(), out.end());
}

std::wstring formatW(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::wstring s = vformatW(fmt, args);
  va_end(args);
  return s;
}

std::string formatA(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformatA(fmt, args);
  va_end(args);
  return s;
}

std::wstring widenBytes(const std::string& narrow) {
  std::wstring out;
  out.reserve(narrow.size());
  for (char c : narrow) out.push_back(outputUnit(c, false));
  return out;
}

}  // namespace wendle

/*
 * Tests the printf-style formatW and formatA against the Windows runtime's conventions. In the
 * wide form %s is wide text and %S narrow; the narrow form flips this, and the h, l and w prefixes
 * force a width. Integer length prefixes include I64 and I32, and pointers print as full-width
 * upper-case hex. Unknown conversions go to a replaceable refusal handler and still consume their
 * argument. widenBytes must map each byte to the code unit of the same value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Format.h"

namespace wendle {
namespace {

// Pairs produced text with expected text; expectAll reports the failing case's index.
struct Case {
  std::wstring got;
  std::wstring want;
};

void expectAll(const std::vector<Case>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(Format, WideFormatsTakeTheWindowsWidthConvention) {
  // A null narrow pointer must print "(null)" just as a null wide one does.
  const char* narrowNull = nullptr;
  expectAll({
      {formatW(L"%s|%S", L"wide", "narrow"), L"wide|narrow"},
      {formatW(L"%hs|%ls|%ws", "n", L"w", L"v"), L"n|w|v"},
      {formatW(L"%c%C%hc%lc%wc", L'\u8868', 'b', 'c', L'd', L'e'), L"\u8868bcde"},
      {formatW(L"%ssdx_nlog_%d.log", L"C:\\t\\", 1000), L"C:\\t\\sdx_nlog_1000.log"},
      {formatW(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
      {formatW(L"%S", narrowNull), L"(null)"},
      // Narrow text is widened byte by byte.
      {formatW(L"%S", "\xE9\xFF"), std::wstring{wchar_t(0xE9), wchar_t(0xFF)}},
  });
  // In formatA the roles flip: %S and %ls take wide text, and %C takes a wide character. The é
  // outside ASCII comes out as ? in the narrow result.
  EXPECT_EQ(formatA("%s|%S|%hs|%ls|%C|%c", "narrow", L"wide", "h", L"l\u00e9", L'w', 'n'), "narrow|wide|h|l?|w|n");
}

// Arguments are read at the width their prefix names, and h and hh then cut the value. 70000 under
// %hd keeps 16 bits, 70000 - 65536 = 4464. 300 under %hhd keeps 8 bits, 300 - 256 = 44. 65537 and
// 257 both give 1.
TEST(Format, IntegersFollowTheirLengthPrefix) {
  expectAll({
      {formatW(L"%d %i %u %x %X %o", -5, 0, 7u, 255u, 255u, 8u), L"-5 0 7 ff FF 10"},
      {formatW(L"%I64d|%lld|%I64u", -1234567890123LL, 5LL, 18446744073709551615ULL),
       L"-1234567890123|5|18446744073709551615"},
      {formatW(L"%lu %ld", static_cast<unsigned long>(4000000000UL), -7L), L"4000000000 -7"},
      {formatW(L"%zu %Id %I32d %jd %td", size_t{12}, ptrdiff_t{-3}, -9, intmax_t{4}, ptrdiff_t{5}), L"12 -3 -9 4 5"},
      {formatW(L"%hd %hu %hhd %hhu", 70000, 65537, 300, 257), L"4464 1 44 1"},
      {formatW(L"%d %d", INT32_MIN, INT32_MAX), L"-2147483648 2147483647"},
      {formatW(L"%I64d", INT64_MIN), L"-9223372036854775808"},
  });
}

// %.0d of 0 prints nothing. With a precision, the 0 flag is ignored and padding is blanks, so
// %06.2d of 5 gives "    05". A negative * width left-justifies: -3 gives "3  ". A negative *
// precision means no precision.
TEST(Format, FlagsWidthAndPrecision) {
  expectAll({
      {formatW(L"[%5d|%-3d|%03d|%+d|% d|%+d]", 42, 7, 9, 3, 3, -3), L"[   42|7  |009|+3| 3|-3]"},
      {formatW(L"[%#x|%#X|%#o|%#x]", 255u, 255u, 8u, 0u), L"[0xff|0XFF|010|0]"},
      {formatW(L"[%.3d|%.0d|%06.2d|%-05d]", 7, 0, 5, 1), L"[007||    05|1    ]"},
      {formatW(L"[%*d|%-*d|%*d]", 4, 1, 3, 2, -3, 3), L"[   1|2  |3  ]"},
      {formatW(L"[%.*s|%.2s|%.*S|%.*s]", 3, L"abcdef", L"xyz", 1, "pq", -1, L"all"), L"[abc|xy|p|all]"},
      {formatW(L"[%5s|%-5s|%5.1s]", L"ab", L"ab", L"ab"), L"[   ab|ab   |    a]"},
      {formatW(L"100%% done"), L"100% done"},
  });
  // A precision stops reading at its limit: the text need not be terminated.
  const wchar_t unterminated[3] = {L'a', L'b', L'c'};
  EXPECT_EQ(formatW(L"%.3s", unterminated), L"abc");
}

// 0xABCDEF12 is padded with zeros to the pointer's full hex width: 8 digits on 32-bit, 16 on
// 64-bit.
TEST(Format, PointersPrintAsTheWindowsRuntimeDoes) {
  std::wstring zeros(sizeof(void*) * 2, L'0');
  void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(0xABCDEF12u));
  std::wstring hex = std::wstring(sizeof(void*) * 2 - 8, L'0') + L"ABCDEF12";
  expectAll({
      {formatW(L"value %p", static_cast<void*>(nullptr)), L"value " + zeros},
      {formatW(L"%p|%s", p, L"next"), hex + L"|next"},
      // The quoted lines put a handle between texts: the text after it must stay in step.
      {formatW(L"adding vmoptions from (%p) <%s> (%s)", p, L"C:\\a.vmoptions", L"a"),
       L"adding vmoptions from (" + hex + L") <C:\\a.vmoptions> (a)"},
      {formatW(L"semaphore name %S, code %d, value %p", "Global\\x", 183, p),
       L"semaphore name Global\\x, code 183, value " + hex},
  });
}

// Handles in log lines: every hex digit of a pointer, upper case, as the Windows runtime prints them.
TEST(Format, PointersPrintAllTheirDigits) {
  // Two hex digits per byte of a pointer. 0xA4 therefore gives width - 2 zeros and then A4, and
  // all bits set gives all F.
  const int width = static_cast<int>(sizeof(void*) * 2);
  EXPECT_EQ(formatW(L"value %p", static_cast<void*>(nullptr)), L"value " + std::wstring(width, L'0'));
  EXPECT_EQ(formatA("%p|%d", reinterpret_cast<void*>(0xA4), 7), std::string(width - 2, '0') + "A4|7");
  EXPECT_EQ(formatW(L"%p", reinterpret_cast<void*>(~uintptr_t{0})), std::wstring(width, L'F'));
}

// Rounding follows printf: 2.26 at one decimal is 2.3. %g keeps 0.0001 in fixed form, and %G
// writes 1e20 with an upper-case E.
TEST(Format, FloatingPointConversions) {
  expectAll({
      {formatW(L"%.2f|%5.1f|%e|%g|%G", 3.14159, 2.26, 1000.0, 0.0001, 1e20),
       L"3.14|  2.3|1.000000e+03|0.0001|1E+20"},
      {formatW(L"%-6.1f|%+.0f", 1.5, 2.0), L"1.5   |+2"},
  });
}

// Records each refused conversion in order, so the test can compare the whole sequence.
std::vector<std::string> refused;
void recordRefusal(const std::string& conversion) { refused.push_back(conversion); }

TEST(Format, UnknownConversionsAreRefusedAndConsumeTheirArgument) {
  refused.clear();
  // The previous handler is put back afterwards, so later tests do not see this recorder.
  FormatRefusalHandler previous = setFormatRefusalHandler(recordRefusal);
  int target = 0;
  // %q consumes the 7, so %s still gets "after". %n consumes &target without writing through it.
  // %Z consumes "x", so %d gets 5. A lone % at the end is refused as well.
  std::wstring text = formatW(L"%q %s|%n|%Z %d|%", 7, L"after", &target, "x", 5);
  std::string narrow = formatA("%k%s", 1, "ok");
  setFormatRefusalHandler(previous);
  EXPECT_EQ(text, L"[unknown format %q] after|[unknown format %n]|[unknown format %Z] 5|[unknown format %]");
  EXPECT_EQ(narrow, "[unknown format %k]ok");
  EXPECT_EQ(target, 0) << "%n never writes";
  EXPECT_EQ(refused, (std::vector<std::string>{"%q", "%n", "%Z", "%", "%k"}));
}

TEST(Format, LongArgumentsAreNeverCut) {
  std::wstring big(50000, L'a');
  // 50000 characters must come through whole, plus the two angle brackets.
  EXPECT_EQ(formatW(L"<%s>", big.c_str()).size(), big.size() + 2);
  // An absurd width is capped instead of allocating without bound.
  EXPECT_LE(formatW(L"%999999999999d", 1).size(), size_t{1} << 21);
}

// The embedded NUL counts, so the 5 bytes widen to 5 units. 0xE9 and 0xFF keep their values rather
// than being sign-extended from a signed char.
TEST(Format, WidenBytesKeepsEveryByteValue) {
  std::wstring w = widenBytes(std::string("a\xE9\xFF\0b", 5));
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(static_cast<unsigned>(w[1]), 0xE9u);
  EXPECT_EQ(static_cast<unsigned>(w[2]), 0xFFu);
  EXPECT_EQ(w[4], L'b');
}

}  // namespace
}  // namespace wendle

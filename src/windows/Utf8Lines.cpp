/*
 * Recognises the UTF-8 byte-order mark, decodes UTF-8 strictly into wide text, and accepts a
 * decoded line only when converting it to the narrow code page and back gives the same text, so no
 * character is dropped or replaced by a best fit.
 */
#include "windows/Utf8Lines.h"

#include <cstdint>

#include "windows/VmOptions.h"

namespace wendle {

bool startsWithUtf8Mark(const std::string& bytes) { return bytes.compare(0, kUtf8MarkLength, kUtf8Mark) == 0; }

bool decodeUtf8(const std::string& bytes, std::wstring& out) {
  out.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    auto byte = [&bytes](size_t at) { return static_cast<uint8_t>(bytes[at]); };
    uint8_t lead = byte(i);
    uint32_t value;
    size_t length;
    uint32_t least;  // the smallest value of this length: anything below is overlong
    if (lead < 0x80) {
      value = lead, length = 1, least = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      value = lead & 0x1Fu, length = 2, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      value = lead & 0x0Fu, length = 3, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      value = lead & 0x07u, length = 4, least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut short by the end of the bytes fails here, before any continuation byte is
    // read: a lone 0xE2 needs 3 bytes but only 1 remains.
    if (bytes.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      value = (value << 6) | (byte(i + k) & 0x3Fu);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80 for length 2. Surrogate
    // values are rejected so that only a real pair can produce one.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    // Where wchar_t holds 16 bits, values above the BMP become a surrogate pair: U+1F600 gives
    // 0xF600, so the units are 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
    if (sizeof(wchar_t) == 2 && value >= 0x10000) {
      value -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (value >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (value & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(value));
    }
    i += length;
  }
  return true;
}

bool utf8LineForCodePage(LaunchSystem& system, const std::string& bytes, std::wstring& line) {
  if (!decodeUtf8(bytes, line)) return false;
  std::string narrow;
  std::wstring back;
  // The round trip is what catches a best-fit substitute: toNarrow can succeed with a replacement
  // character that toWide then returns as a different character.
  return system.toNarrow(line, narrow) && system.toWide(narrow, back) && back == line;
}

}  // namespace wendle

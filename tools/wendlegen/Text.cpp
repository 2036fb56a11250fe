/*
 * Converts between the configuration file's UTF-8, 8-bit settings text and UTF-16 by decoding each
 * input into code points and writing them out through one UTF-8 encoder. Only the conversion into
 * settings text can fail. The path helpers and asciiLower work on bytes, with no locale involved.
 */
#include "Text.h"

namespace wendle::gen {
namespace {

// Chooses one to four bytes by range. Example: U+00E9 gives C3 A9, that is 0xC0 | (0xE9 >> 6),
// then 0x80 | 0x29.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

bool settingsTextFromUtf8(const std::string& utf8, std::string& out, uint32_t& badCodePoint) {
  // Cleared first, so after a failure out holds the characters converted before the bad one.
  out.clear();
  size_t i = 0;
  while (i < utf8.size()) {
    auto c = static_cast<uint8_t>(utf8[i]);
    uint32_t cp = 0;
    size_t extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07;
      extra = 3;
    } else {
      badCodePoint = 0xFFFD;
      return false;
    }
    // A sequence needs the bytes at i + 1 to i + extra, so a sequence cut off by the end of the
    // text is refused rather than read past the end.
    if (extra > 0 && i + extra >= utf8.size()) {
      badCodePoint = 0xFFFD;
      return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<uint8_t>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) {
        badCodePoint = 0xFFFD;
        return false;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    // Checked after decoding, so badCodePoint names the real character: E2 82 AC decodes to 0x20AC
    // and fails with that value.
    if (cp == 0 || cp > 0xFF) {
      badCodePoint = cp;
      return false;
    }
    out.push_back(static_cast<char>(cp));
  }
  return true;
}

std::string utf8FromSettingsText(const std::string& text) {
  std::string out;
  // The cast through uint8_t stops bytes 0x80 to 0xFF from sign-extending; each such byte becomes
  // two UTF-8 bytes.
  for (char c : text) appendUtf8(out, static_cast<uint8_t>(c));
  return out;
}

std::string utf8FromUtf16(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // A high surrogate followed by a low one forms a single code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    appendUtf8(out, cp);
  }
  return out;
}

std::filesystem::path pathOf(const std::string& text) { return std::filesystem::u8path(text); }

std::string textOf(const std::filesystem::path& path) { return path.u8string(); }

// Lowers a copy of the argument. Bytes of 0x80 and above are never changed, so UTF-8 sequences
// pass through whole.
std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return text;
}

}  // namespace wendle::gen

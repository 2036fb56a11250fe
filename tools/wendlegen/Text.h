// Text conversions between the configuration file (UTF-8) and the payload:
// settings are 8-bit text that the launcher widens byte by byte, messages are UTF-16.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace wendle::gen {

// UTF-8 to 8-bit settings text: every character up to U+00FF becomes the byte of the
// same value. Returns false (badCodePoint set) for a character above U+00FF, for
// U+0000 and for malformed UTF-8 (badCodePoint 0xFFFD).
bool settingsTextFromUtf8(const std::string& utf8, std::string& out, uint32_t& badCodePoint);

// 8-bit settings text to UTF-8 (byte value = code point).
std::string utf8FromSettingsText(const std::string& text);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string utf8FromUtf16(const std::u16string& text);

// Paths are narrow text in UTF-8: on POSIX, and on Windows through wendlegen.exe's
// manifest, which makes UTF-8 the code page of the file functions. These convert
// to and from std::filesystem paths without the library's own narrow conversion.
std::filesystem::path pathOf(const std::string& text);
std::string textOf(const std::filesystem::path& path);

// A..Z lowered, every other byte kept: names compare as the file system and the
// launcher compare them, whatever the user's locale.
std::string asciiLower(std::string text);

}  // namespace wendle::gen

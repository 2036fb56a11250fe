// The table of embedded file names for the one rule that the launcher, the
// generator and `wendlegen inspect --extract` share. Names are settings text:
// one character per byte (so "\xB9" is the superscript one).
#pragma once

namespace wendle::test {

struct EmbeddedNameCase {
  const char* name;
  bool accepted;
};

inline constexpr EmbeddedNameCase kEmbeddedNameCases[] = {
    // Accepted: a plain name and one directory level.
    {"a.jar", true}, {"lib\\b.dll", true}, {"app-1.0.jar", true}, {".hidden", true}, {"lib\\..x.dll", true},
    {"console.jar", true}, {"COM10.txt", true}, {"COM0", true}, {"auxiliary.dll", true}, {"lib\\nul2.dll", true},
    // Out of the directory.
    {"..\\x.dll", false}, {"lib\\..\\..\\x.dll", false}, {"..", false}, {"lib\\..", false}, {". .\\x", false},
    {".\\x.dll", false}, {"C:\\x.dll", false}, {"C:x.dll", false}, {"\\\\host\\share\\x", false},
    {"\\x.dll", false}, {"/x", false}, {"a.jar:stream", false}, {"\\\\?\\C:\\x", false},
    // Two levels, empty parts, names Windows would change.
    {"x\\y\\z.dll", false}, {"lib\\\\x.dll", false}, {"lib\\", false}, {"", false}, {"a.", false},
    {"lib \\a.dll", false}, {"lib\\a.dll ", false},
    // Devices, whatever the directory or extension, and characters Windows names cannot hold.
    {"NUL", false}, {"con.txt", false}, {"CON.txt", false}, {"lib\\COM1.dll", false}, {"lib\\aux.dll", false},
    {"LPT9", false}, {"Aux .txt", false}, {"CONIN$", false}, {"COM\xB9", false}, {"lib\\lpt\xB2.dll", false},
    {"COM\xB3.txt", false}, {"a*.jar", false}, {"a?.jar", false}, {"a\tb", false}, {"a|b", false},
    {"a<b", false}, {"a\"b", false},
};

}  // namespace wendle::test

// Pure path rules shared by every platform.
#pragma once

#include <string>

#include "base/FileText.h"

namespace wendle {

// Fewer than 3 characters (a leading double quote skipped) is relative; a path
// is absolute when its 2nd and 3rd characters are ":\" or it begins with "\\".
bool isRelativePath(const std::string& path);
bool isRelativePathW(const std::wstring& path);

// From the third character on, a backslash directly after a backslash is
// dropped: a UNC prefix survives, later runs become single.
void collapseBackslashesW(std::wstring& path);

// "A" to "Z" become "a" to "z"; nothing else changes.
void lowerCaseAsciiW(std::wstring& path);

// How a name at the end of a path is compared: byte for byte, or with ASCII
// letters of either case equal (a lower-case canonical path meets "JAVAW.EXE").
enum class NameCase { Exact, IgnoreAscii };
// True when text ends in suffix (an ASCII text) under the case rule.
bool endsWithName(const std::string& text, const std::string& suffix, NameCase rule);
// A java executable's path less its file name, the backslash before it kept:
// a path ending in "javaw.exe" (under the case rule) drops nine characters,
// any other name is taken to be as long as "java.exe" and drops eight. Empty
// when the path is no longer than that.
std::string withoutJavaExeName(const std::string& javaExe, NameCase rule);

// True for "X:\", "X:\." and "X:\.\." (drive roots).
bool isDriveRootW(const std::wstring& path);

// The byte positions of the first and the last '\\' (or '/' when slashToo) that
// is a character of its own, walking the text character by character, so that
// the second byte of a double-byte character is never taken for one; npos when
// there is none.
size_t firstSeparator(const std::string& text, const LeadBytePredicate& isLead, bool slashToo);
size_t lastSeparator(const std::string& text, const LeadBytePredicate& isLead, bool slashToo);

}  // namespace wendle

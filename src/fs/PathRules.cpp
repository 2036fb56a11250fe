/*
 * Tests and reshapes path texts without touching the file system: absolute or relative, drive
 * roots, a java executable's name, and the positions of separators. The separator searches share
 * one walk that, given a lead-byte test, steps over the trail byte of a double-byte character, so
 * a trail byte equal to a backslash is never taken for a separator.
 */
#include "fs/PathRules.h"

namespace wendle {
namespace {
template <typename S>
bool relative(const S& path) {
  size_t start = 0;
  if (!path.empty() && path[0] == '"') start = 1;
  // This also keeps the reads at start + 2 inside the text; "C:" is relative, and so is a quote
  // followed by "C:".
  if (path.size() < start + 3) return true;
  if (path[start + 1] == ':' && path[start + 2] == '\\') return false;
  if (path[start] == '\\' && path[start + 1] == '\\') return false;
  return true;
}
}  // namespace

bool isRelativePath(const std::string& path) { return relative(path); }
bool isRelativePathW(const std::wstring& path) { return relative(path); }

void collapseBackslashesW(std::wstring& path) {
  if (path.size() <= 2) return;
  // The first two characters are copied as they are, so a UNC path keeps its two leading
  // backslashes while a later doubled backslash becomes one.
  std::wstring out = path.substr(0, 2);
  for (size_t i = 2; i < path.size(); ++i) {
    if (path[i] == L'\\' && out.back() == L'\\') continue;
    out.push_back(path[i]);
  }
  path = std::move(out);
}

void lowerCaseAsciiW(std::wstring& path) {
  for (wchar_t& c : path)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
}

bool isDriveRootW(const std::wstring& path) {
  if (path.size() < 2) return false;
  // Only the text from the second character on is compared, so the first character may be
  // anything.
  std::wstring rest = path.substr(1);
  return rest == L":\\" || rest == L":\\." || rest == L":\\.\\.";
}

bool endsWithName(const std::string& text, const std::string& suffix, NameCase rule) {
  if (text.size() < suffix.size()) return false;
  size_t start = text.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = text[start + i], s = suffix[i];
    if (rule == NameCase::IgnoreAscii) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (s >= 'A' && s <= 'Z') s = static_cast<char>(s - 'A' + 'a');
    }
    if (c != s) return false;
  }
  return true;
}

std::string withoutJavaExeName(const std::string& javaExe, NameCase rule) {
  // For "c:\jdk\bin\javaw.exe" nine characters go, which leaves "c:\jdk\bin\".
  size_t drop = endsWithName(javaExe, "javaw.exe", rule) ? 9 : 8;
  return javaExe.substr(0, javaExe.size() > drop ? javaExe.size() - drop : 0);
}

namespace {
// Calls visit(position) for every separator character, front to back.
template <typename Visit>
void eachSeparator(const std::string& text, const LeadBytePredicate& isLead, bool slashToo, Visit visit) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' || (slashToo && c == '/')) {
      if (!visit(i)) return;
    } else if (isLead && c >= 0x80 && isLead(c) && i + 1 < text.size()) {
      ++i;  // the trail byte belongs to this character, whatever its value
    }
  }
}
}  // namespace

size_t firstSeparator(const std::string& text, const LeadBytePredicate& isLead, bool slashToo) {
  size_t found = std::string::npos;
  eachSeparator(text, isLead, slashToo, [&](size_t i) {
    found = i;
    // Returning false ends the walk at the first separator, while lastSeparator returns true and
    // keeps the last one seen.
    return false;
  });
  return found;
}

size_t lastSeparator(const std::string& text, const LeadBytePredicate& isLead, bool slashToo) {
  size_t found = std::string::npos;
  eachSeparator(text, isLead, slashToo, [&](size_t i) {
    found = i;
    return true;
  });
  return found;
}

}  // namespace wendle

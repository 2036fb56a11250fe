/*
 * Checks the name of an embedded file and returns a short reason for the first rule it breaks, or
 * nullptr when it passes. The wide check scans every character first, then splits at the single
 * allowed backslash and runs the same component checks on each side. The narrow entry only widens
 * the name, byte by byte or through the given conversion, and then applies the wide check.
 */
#include "payload/EmbeddedNames.h"

namespace wendle {
namespace {

bool onlyDotsAndBlanks(const std::wstring& component) {
  return component.find_first_not_of(L". ") == std::wstring::npos;
}

// Only ASCII letters are raised; every other character passes unchanged.
wchar_t upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

// Windows opens these as devices whatever the directory or extension. COM and
// LPT take a digit 1 to 9 or a superscript one, two or three.
bool isDeviceName(const std::wstring& component) {
  // Only the part before the first dot counts, with trailing blanks dropped: "nul .txt" gives
  // "nul", then "NUL", and is refused.
  std::wstring base = component.substr(0, component.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) c = upper(c);
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* d : kDevices)
    if (base == d) return true;
  if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0)) {
    wchar_t n = base[3];
    return (n >= L'1' && n <= L'9') || n == 0x00B9 || n == 0x00B2 || n == 0x00B3;
  }
  return false;
}

const char* componentProblem(const std::wstring& component) {
  if (component.empty()) return "empty path component";
  // Because of the empty check above, back() below always has a character to read.
  if (onlyDotsAndBlanks(component)) return "relative path component";
  if (component.back() == L'.' || component.back() == L' ') return "component ending in a dot or a blank";
  if (isDeviceName(component)) return "device name";
  return nullptr;
}

}  // namespace

const char* embeddedNameProblemW(const std::wstring& name) {
  if (name.empty()) return "empty name";
  if (name[0] == L'\\' || name[0] == L'/') return "absolute path";
  for (wchar_t c : name) {
    if (c == L':') return "drive or stream name";
    if (c == L'/') return "forward slash";
    if (c < 0x20 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*')
      return "character not allowed in file names";
  }
  size_t slash = name.find(L'\\');
  // "lib\x\a.jar" finds a second backslash after the first and is refused.
  if (slash != std::wstring::npos && name.find(L'\\', slash + 1) != std::wstring::npos)
    return "more than one directory level";
  if (slash != std::wstring::npos) {
    if (const char* p = componentProblem(name.substr(0, slash))) return p;
    return componentProblem(name.substr(slash + 1));
  }
  return componentProblem(name);
}

const char* embeddedNameProblem(const std::string& name, NarrowToWide toWide) {
  std::wstring wide;
  if (toWide == nullptr) {
    for (char c : name) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  } else if (!toWide(name, wide) || (wide.empty() && !name.empty())) {
    return "name not valid in the code page";
  }
  return embeddedNameProblemW(wide);
}

}  // namespace wendle

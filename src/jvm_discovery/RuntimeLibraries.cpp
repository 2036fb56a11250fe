/*
 * Sorts a bin folder's file names into the C-runtime load groups by case-insensitive prefix and
 * ".dll" suffix tests, and filters a PATH value down to its absolute elements. cRuntimeLoadOrder
 * makes one pass over the names per group, so the given order holds within a group, and names in
 * group -1 are dropped.
 */
#include "jvm_discovery/RuntimeLibraries.h"

#include "fs/PathRules.h"
#include "jvm_discovery/SearchRules.h"

namespace wendle {
namespace {

// Lowers ASCII letters only, so the texts compared against must already be lower case.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal to text (lower case) from position at on, ignoring letter case.
bool matchesAt(const std::string& name, size_t at, const char* text) {
  for (; *text; ++at, ++text)
    if (at >= name.size() || lower(name[at]) != *text) return false;
  return true;
}

// prefix, at least one character, ".dll"; exact: nothing between.
bool hasForm(const std::string& name, const char* prefix, bool exact) {
  size_t p = std::char_traits<char>::length(prefix);
  // For "msvcr" (5 bytes) a non-exact match needs at least 10 bytes, so "msvcr.dll" fails; for
  // exact "vcruntime140" the name must be exactly 16 bytes, "vcruntime140.dll".
  if (name.size() < p + 4 + (exact ? 0 : 1) || (exact && name.size() != p + 4)) return false;
  return matchesAt(name, 0, prefix) && matchesAt(name, name.size() - 4, ".dll");
}

}  // namespace

int cRuntimeLoadGroup(const std::string& name) {
  if (hasForm(name, "msvcr", false)) return 0;
  // vcruntime140.dll also has group 2's form, so the exact test must come first.
  if (hasForm(name, "vcruntime140", true)) return 1;
  if (hasForm(name, "vcruntime", false)) return 2;
  if (hasForm(name, "msvcp", false)) return 3;
  return -1;
}

std::vector<std::string> cRuntimeLoadOrder(const std::vector<std::string>& names) {
  std::vector<std::string> chosen;
  for (int group = 0; group < kCRuntimeLoadGroups; ++group)
    for (const std::string& n : names)
      if (cRuntimeLoadGroup(n) == group) chosen.push_back(n);
  return chosen;
}

std::vector<std::string> absolutePathElements(const std::string& pathValue) {
  std::vector<std::string> out;
  for (std::string element : splitList(pathValue)) {
    // Surrounding quotation marks are removed before the relative test, so a quoted absolute
    // folder is kept unquoted.
    if (element.size() >= 2 && element.front() == '"' && element.back() == '"') element = element.substr(1, element.size() - 2);
    if (!isRelativePath(element)) out.push_back(element);
  }
  return out;
}

}  // namespace wendle

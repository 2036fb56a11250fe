#include "jvm_discovery/RuntimeLibraries.h"

#include "fs/PathRules.h"
#include "jvm_discovery/SearchRules.h"

namespace wendle {
namespace {

std::string asciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool hasForm(const std::string& lower, const char* prefix) {
  const std::string p(prefix), suffix(".dll");
  return lower.size() > p.size() + suffix.size() && lower.compare(0, p.size(), p) == 0 &&
         lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// 0 to 3 for the groups in load order, 4 for names that are not loaded.
int groupOf(const std::string& name) {
  std::string lower = asciiLower(name);
  if (hasForm(lower, "msvcr")) return 0;
  if (lower == "vcruntime140.dll") return 1;
  if (hasForm(lower, "vcruntime")) return 2;
  if (hasForm(lower, "msvcp")) return 3;
  return 4;
}

}  // namespace

std::vector<std::string> cRuntimeLoadOrder(const std::vector<std::string>& names) {
  std::vector<std::string> chosen;
  for (int group = 0; group < 4; ++group)
    for (const std::string& n : names)
      if (groupOf(n) == group) chosen.push_back(n);
  return chosen;
}

std::vector<std::string> absolutePathElements(const std::string& pathValue) {
  std::vector<std::string> out;
  for (std::string element : splitList(pathValue)) {
    if (element.size() >= 2 && element.front() == '"' && element.back() == '"') element = element.substr(1, element.size() - 2);
    if (!isRelativePath(element)) out.push_back(element);
  }
  return out;
}

}  // namespace wendle

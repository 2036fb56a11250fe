/*
 * Turns version texts into integer lists and compares them. parseVersion cuts the text at
 * separators and reads each part through leadingNumber; satisfiesBound tests one list against one
 * bound. versionMatches and versionMayMatch leave the decision to versionRefusal and boundRefusal,
 * while isVersionGreater ranks two texts component by component.
 */
#include "jvm_discovery/VersionRules.h"

#include <limits>

#include "base/Log.h"
#include "jvm_discovery/Refusal.h"

namespace wendle {
namespace {

bool isSeparator(char c) {
  return c == '.' || c == '_' || c == '-' || c == '+';
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The leading decimal number of [begin, end), saturated to 32 bits.
int32_t leadingNumber(const char* begin, const char* end) {
  const char* p = begin;
  while (p != end && isBlank(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  int64_t value = 0;
  // A negative part may reach 2147483648, one past the positive maximum, so negating it gives
  // exactly INT32_MIN.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : static_cast<int64_t>(std::numeric_limits<int32_t>::max());
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Checked after every digit, so the 64-bit value stays far below overflow: "99999999999" stops
    // at 2147483647.
    if (value >= limit) {
      value = limit;  // saturated: the remaining digits cannot lower it
      break;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

VersionList parseVersion(const std::string& text) {
  VersionList list;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end) {
    while (p != end && isSeparator(*p)) ++p;
    if (p == end) break;
    const char* partEnd = p;
    while (partEnd != end && !isSeparator(*partEnd)) ++partEnd;
    // A part with no digits, such as "b" in "9-ea-b", still adds a 0, so positions keep their
    // meaning.
    list.push_back(leadingNumber(p, partEnd));
    p = partEnd;
  }
  return list;
}

bool satisfiesBound(const VersionList& bound, const VersionList& version, bool isMaximum, bool lenient) {
  for (size_t i = 0; i < bound.size(); ++i) {
    // The bound is longer than the version and equal on every part the version has: bound 1,8,0
    // against 1,8 yields lenient.
    if (i >= version.size()) return lenient;
    if (version[i] == bound[i]) continue;
    bool beyond = isMaximum ? version[i] < bound[i] : version[i] > bound[i];
    return beyond;
  }
  return true;
}

bool isPrereleaseVersion(const std::string& text) {
  return text.find("beta") != std::string::npos || text.find("ea") != std::string::npos ||
         text.find("rc") != std::string::npos;
}

bool versionMatches(const std::string& text, const VersionList& minimum, const VersionList& maximum, bool allowBeta,
                    bool allowPrereleases) {
  std::optional<Refusal> refusal = versionRefusal(text, minimum, maximum, allowBeta || allowPrereleases);
  if (refusal == Refusal::Prerelease) logMessage("beta vm not allowed");
  return !refusal;
}

bool versionMayMatch(const std::string& text, const VersionList& minimum, const VersionList& maximum) {
  return !boundRefusal(parseVersion(text), minimum, maximum, true);
}

bool isVersionGreater(const std::string& a, const std::string& b) {
  VersionList va = parseVersion(a);
  VersionList vb = parseVersion(b);
  for (size_t i = 0; i < va.size(); ++i) {
    // An equal prefix with more components in a counts as greater: "1.8.0" against "1.8" returns
    // true at index 2.
    if (i >= vb.size()) return true;
    if (va[i] != vb[i]) return va[i] > vb[i];
  }
  return false;
}

}  // namespace wendle

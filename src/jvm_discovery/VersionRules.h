// Java version rules shared by the launcher's runtime search and the generator:
// a version text (1.8.0_66, 17.0.15, 9-ea) becomes a list of integers that is
// compared component by component against optional minimum and maximum bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wendle {

// The parsed form of a version text; an empty list (an empty bound) places no bound.
using VersionList = std::vector<int32_t>;

// Splits at ".", "_", "-" and "+" (runs count as one, no empty parts) and takes
// each part's leading decimal number after optional white space and sign;
// values saturate at the 32-bit limits, a part without a number gives 0.
// "1.8.0_66-b17" gives 1,8,0,66,0; "" gives an empty list.
VersionList parseVersion(const std::string& text);

// Walks the bound's positions only. A minimum passes when the version is not
// smaller, a maximum when it is not greater; components past the bound's length
// are ignored. A version shorter than the bound and equal on what it has fails
// the strict test (1.8 fails a minimum and a maximum of 1.8.0) and passes the
// lenient one. An empty bound always passes.
bool satisfiesBound(const VersionList& bound, const VersionList& version, bool isMaximum, bool lenient);

// True when the text contains "beta", "ea" or "rc" (case-sensitive).
bool isPrereleaseVersion(const std::string& text);

// The test for a version a runtime reported: a pre-release is refused (logged as
// "beta vm not allowed") unless allowBeta or allowPrereleases (the configuration's
// pre-release setting) is set; then the strict test against both bounds.
bool versionMatches(const std::string& text, const VersionList& minimum, const VersionList& maximum, bool allowBeta,
                    bool allowPrereleases);

// The test for a version name found in the registry (such as 1.8): the lenient
// test against both bounds, no pre-release test.
bool versionMayMatch(const std::string& text, const VersionList& minimum, const VersionList& maximum);

// True when a is strictly greater than b: an empty a is never greater, a longer
// version with an equal prefix is greater (1.8.0 > 1.8), equal versions are not.
bool isVersionGreater(const std::string& a, const std::string& b);

}  // namespace wendle

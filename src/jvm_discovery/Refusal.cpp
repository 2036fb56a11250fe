/*
 * Decides whether a reported runtime version is refused and words the refusal for the search's
 * log. versionRefusal applies the pre-release rule first, then parses the version and passes it to
 * boundRefusal with the strict, non-lenient test. refusalLine wraps refusalReason's wording with
 * the candidate and, when known, its version.
 */
#include "jvm_discovery/Refusal.h"

namespace wendle {

std::optional<Refusal> boundRefusal(const VersionList& version, const VersionList& minimum, const VersionList& maximum,
                                    bool lenient) {
  // The minimum is tested first, so a version failing both bounds reports BelowMinimum.
  if (!satisfiesBound(minimum, version, false, lenient)) return Refusal::BelowMinimum;
  if (!satisfiesBound(maximum, version, true, lenient)) return Refusal::AboveMaximum;
  return std::nullopt;
}

std::optional<Refusal> versionRefusal(const std::string& version, const VersionList& minimum,
                                      const VersionList& maximum, bool prereleaseAllowed) {
  if (!prereleaseAllowed && isPrereleaseVersion(version)) return Refusal::Prerelease;
  return boundRefusal(parseVersion(version), minimum, maximum, false);
}

std::string refusalReason(Refusal reason, const std::string& bound) {
  static const char* const kReasons[] = {
      "no java.exe",
      "not a JDK (no lib\\tools.jar)",
      "no version",
      "below the minimum ",
      "above the maximum ",
      "pre-release",
      "no javaw.exe",
      "no jvm.dll in its variant directories",
      "a jvm.dll without JNI_CreateJavaVM",
  };
  // The table is indexed by the enumerator's value, so it must keep one entry per enumerator in
  // the enum's declaration order.
  std::string text = kReasons[static_cast<int>(reason)];
  // The bound is appended directly; the two texts that take it end in a space for it.
  if (reason == Refusal::BelowMinimum || reason == Refusal::AboveMaximum) text += bound;
  return text;
}

std::string refusalLine(const std::string& candidate, const std::string& version, Refusal reason,
                        const std::string& bound) {
  std::string line = "refused ";
  line += candidate;
  if (!version.empty()) {
    line += " (version ";
    line += version;
    line += ')';
  }
  line += ": ";
  line += refusalReason(reason, bound);
  return line;
}

}  // namespace wendle

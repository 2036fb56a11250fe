#include "jvm_discovery/VendorRegistrations.h"

#include <algorithm>

#include "jvm_discovery/VersionRules.h"

namespace wendle {

void rankVendorCandidates(std::vector<VendorCandidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const VendorCandidate& a, const VendorCandidate& b) {
    return isVersionGreater(a.version, b.version);
  });
}

std::string withoutTrailingBackslash(const std::string& directory, const LeadBytePredicate& isLead) {
  if (!directory.empty() && lastSeparator(directory, isLead, false) == directory.size() - 1)
    return directory.substr(0, directory.size() - 1);
  return directory;
}

}  // namespace wendle

#include "jvm_discovery/VendorRegistrations.h"

#include <utility>

#include "jvm_discovery/VersionRules.h"

namespace wendle {

void rankVendorCandidates(std::vector<JvmCandidate>& candidates) {
  // An insertion sort: stable, and the launcher has few registrations (and no
  // room for the library's merge sort).
  for (size_t i = 1; i < candidates.size(); ++i)
    for (size_t j = i; j > 0 && isVersionGreater(candidates[j].version, candidates[j - 1].version); --j)
      std::swap(candidates[j], candidates[j - 1]);
}

}  // namespace wendle

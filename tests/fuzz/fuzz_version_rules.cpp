// Version texts and bounds: parsing and comparing never fail, and a version
// always satisfies bounds equal to itself.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "jvm_discovery/VersionRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wendle;
  fuzz::Input in(data, size);
  bool allowBeta = in.flag();
  std::string minText = in.field();
  std::string maxText = in.field();
  std::string version = in.restNarrow();
  VersionList minimum = parseVersion(minText), maximum = parseVersion(maxText), v = parseVersion(version);
  satisfiesBound(minimum, v, false, false);
  satisfiesBound(maximum, v, true, true);
  versionMatches(version, minimum, maximum, allowBeta, false);
  versionMayMatch(version, minimum, maximum);
  isVersionGreater(version, minText);
  if (!satisfiesBound(v, v, false, false) || !satisfiesBound(v, v, true, false)) std::abort();
  return 0;
}

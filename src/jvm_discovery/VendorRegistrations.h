// Where current Java installers register their runtimes: a key with one subkey
// per installed version, and a value that names the runtime directory. The
// search's vendor source (location type V) scans them in this order.
#pragma once

#include <string>
#include <vector>

#include "jvm_discovery/SearchRules.h"

namespace wendle {

// One vendor's keys: "<root>JDK\<version><subpath>" and, unless jdkOnly,
// "<root>JRE\<version><subpath>", in that order.
struct VendorRegistration {
  const char* root;     // below the hive, with its trailing backslash
  const char* subpath;  // below the version's subkey ("" for the version's own key)
  const char* value;    // names the runtime directory
  bool jdkOnly;
};

inline constexpr VendorRegistration kVendorRegistrations[] = {
    {"SOFTWARE\\JavaSoft\\", "", "JavaHome", false},
    {"SOFTWARE\\Eclipse Adoptium\\", "\\hotspot\\MSI", "Path", false},
    {"SOFTWARE\\Eclipse Foundation\\", "\\hotspot\\MSI", "Path", false},
    {"SOFTWARE\\AdoptOpenJDK\\", "\\hotspot\\MSI", "Path", false},
    {"SOFTWARE\\AdoptOpenJDK\\", "\\openj9\\MSI", "Path", false},
    {"SOFTWARE\\Semeru\\", "\\openj9\\MSI", "Path", false},
    {"SOFTWARE\\Microsoft\\", "\\hotspot\\MSI", "Path", true},
};

// Registered runtimes (each its java executable and the version its subkey is
// named by), highest version first, compared as versions (17.0.10 above
// 17.0.9); equal versions keep the order in which they were found.
void rankVendorCandidates(std::vector<JvmCandidate>& candidates);

}  // namespace wendle

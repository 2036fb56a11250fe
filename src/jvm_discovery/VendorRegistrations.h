// Where current Java installers register their runtimes: a key with one subkey
// per installed version, and a value that names the runtime directory. The
// search's vendor source (location type V) scans them in this order.
#pragma once

#include <string>
#include <vector>

#include "fs/PathRules.h"

namespace wendle {

struct VendorRegistration {
  const char* key;      // below the hive; one subkey per version
  const char* subpath;  // below the version's subkey ("" for the version's own key)
  const char* value;    // names the runtime directory
  bool jdk;             // a development kit (the only ones searched when a JDK is required)
};

inline constexpr VendorRegistration kVendorRegistrations[] = {
    {"SOFTWARE\\JavaSoft\\JDK", "", "JavaHome", true},
    {"SOFTWARE\\JavaSoft\\JRE", "", "JavaHome", false},
    {"SOFTWARE\\Eclipse Adoptium\\JDK", "\\hotspot\\MSI", "Path", true},
    {"SOFTWARE\\Eclipse Adoptium\\JRE", "\\hotspot\\MSI", "Path", false},
    {"SOFTWARE\\Eclipse Foundation\\JDK", "\\hotspot\\MSI", "Path", true},
    {"SOFTWARE\\Eclipse Foundation\\JRE", "\\hotspot\\MSI", "Path", false},
    {"SOFTWARE\\AdoptOpenJDK\\JDK", "\\hotspot\\MSI", "Path", true},
    {"SOFTWARE\\AdoptOpenJDK\\JDK", "\\openj9\\MSI", "Path", true},
    {"SOFTWARE\\AdoptOpenJDK\\JRE", "\\hotspot\\MSI", "Path", false},
    {"SOFTWARE\\AdoptOpenJDK\\JRE", "\\openj9\\MSI", "Path", false},
    {"SOFTWARE\\Semeru\\JDK", "\\openj9\\MSI", "Path", true},
    {"SOFTWARE\\Semeru\\JRE", "\\openj9\\MSI", "Path", false},
    {"SOFTWARE\\Microsoft\\JDK", "\\hotspot\\MSI", "Path", true},
};

// A registered runtime: the version its subkey is named by and its directory.
struct VendorCandidate {
  std::string version;
  std::string directory;
};

// Highest version first, compared as versions (17.0.10 above 17.0.9); equal
// versions keep the order in which they were found.
void rankVendorCandidates(std::vector<VendorCandidate>& candidates);

// The directory without one trailing backslash (installers write "C:\jdk\").
std::string withoutTrailingBackslash(const std::string& directory, const LeadBytePredicate& isLead);

}  // namespace wendle

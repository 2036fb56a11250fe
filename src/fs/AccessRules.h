// Who, besides the accounts a service trusts, may change a file, a folder or a
// kernel object: the rules behind the install warnings and behind the owner
// checks of a service process. SIDs are given in their string form ("S-1-5-18").
// The Windows side that reads owners and DACLs is fs/win/Security.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wendle {

constexpr const char* kSidSystem = "S-1-5-18";
constexpr const char* kSidAdministrators = "S-1-5-32-544";
constexpr const char* kSidTrustedInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
constexpr const char* kSidCreatorOwner = "S-1-3-0";

// One entry of a DACL, in order.
struct AccessEntry {
  bool allow = true;        // false: a deny entry
  bool inheritOnly = false; // applies only to children, not to the object itself
  uint32_t mask = 0;
  std::string sid;
};

// Changing means: write or append data, add files or folders, delete, delete
// children, change the permissions or the owner (GENERIC_WRITE and GENERIC_ALL
// included).
// The SIDs outside trusted that the DACL lets change the object, each once, in
// the order of their first allow entry; a deny entry cancels the rights it names
// for the allow entries after it. Inherit-only entries and CREATOR OWNER are
// ignored. hasDacl false (a null DACL) gives everyone every right. An owner
// outside trusted comes first: an owner may always change the permissions.
std::vector<std::string> accountsThatCanChange(bool hasDacl, const std::vector<AccessEntry>& dacl,
                                               const std::string& owner, const std::vector<std::string>& trusted);

// Whether an owner is one a service process may rely on: its own account,
// SYSTEM, Administrators, and with allowInstaller TrustedInstaller too.
bool isTrustedOwner(const std::string& owner, const std::string& self, bool allowInstaller);

}  // namespace wendle

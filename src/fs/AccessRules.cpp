/*
 * Decides which accounts outside a trusted list can change an object, working from its owner and
 * its ordered DACL entries, and whether an owner is one a service may rely on. Generic rights are
 * first mapped to the specific change rights, and then each allow entry loses whatever the earlier
 * deny entries for the same SID name.
 */
#include "fs/AccessRules.h"

#include <algorithm>

namespace wendle {
namespace {

constexpr const char* kSidEveryone = "S-1-1-0";

// FILE_WRITE_DATA/FILE_ADD_FILE, FILE_APPEND_DATA/FILE_ADD_SUBDIRECTORY,
// FILE_DELETE_CHILD, DELETE, WRITE_DAC, WRITE_OWNER.
constexpr uint32_t kSpecificChangeRights = 0x2u | 0x4u | 0x40u | 0x10000u | 0x40000u | 0x80000u;
constexpr uint32_t kGenericAll = 0x10000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;

// The change rights a mask stands for, generic rights mapped as for files.
uint32_t changeRights(uint32_t mask) {
  if (mask & kGenericAll) mask |= kSpecificChangeRights;
  // GENERIC_WRITE counts only as write and append, so a mask of 0x40000000 yields 0x6.
  if (mask & kGenericWrite) mask |= 0x2u | 0x4u;
  return mask & kSpecificChangeRights;
}

bool counts(const AccessEntry& e) { return !e.inheritOnly && e.sid != kSidCreatorOwner; }

bool contains(const std::vector<std::string>& list, const std::string& sid) {
  return std::find(list.begin(), list.end(), sid) != list.end();
}

}  // namespace

std::vector<std::string> accountsThatCanChange(bool hasDacl, const std::vector<AccessEntry>& dacl,
                                               const std::string& owner, const std::vector<std::string>& trusted) {
  std::vector<std::string> found;
  auto add = [&](const std::string& sid) {
    if (!sid.empty() && !contains(trusted, sid) && !contains(found, sid)) found.push_back(sid);
  };
  add(owner);
  if (!hasDacl) add(kSidEveryone);
  for (size_t i = 0; i < dacl.size(); ++i) {
    const AccessEntry& e = dacl[i];
    if (!e.allow || !counts(e)) continue;
    uint32_t rights = changeRights(e.mask);
    // Deny entries before it take their rights away from the same account.
    for (size_t j = 0; j < i; ++j)
      if (!dacl[j].allow && counts(dacl[j]) && dacl[j].sid == e.sid) rights &= ~changeRights(dacl[j].mask);
    // An allow of 0x2 for a SID that comes after a deny of 0x2 for it ends with 0 and adds
    // nothing; the same deny placed after the allow cancels nothing.
    if (rights) add(e.sid);
  }
  return found;
}

bool isTrustedOwner(const std::string& owner, const std::string& self, bool allowInstaller) {
  return owner == self || owner == kSidSystem || owner == kSidAdministrators ||
         (allowInstaller && owner == kSidTrustedInstaller);
}

}  // namespace wendle

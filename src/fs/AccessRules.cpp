#include "fs/AccessRules.h"

#include <algorithm>
#include <utility>

namespace wendle {
namespace {

constexpr const char* kSidEveryone = "S-1-1-0";

// FILE_WRITE_DATA/FILE_ADD_FILE, FILE_APPEND_DATA/FILE_ADD_SUBDIRECTORY,
// FILE_DELETE_CHILD, DELETE, WRITE_DAC, WRITE_OWNER, GENERIC_ALL, GENERIC_WRITE.
constexpr uint32_t kChangeRights = 0x2u | 0x4u | 0x40u | 0x10000u | 0x40000u | 0x80000u | 0x10000000u | 0x40000000u;
constexpr uint32_t kGenericAll = 0x10000000u;

bool contains(const std::vector<std::string>& list, const std::string& sid) {
  return std::find(list.begin(), list.end(), sid) != list.end();
}

}  // namespace

bool grantsChange(uint32_t mask) { return (mask & kChangeRights) != 0; }

std::vector<std::string> accountsThatCanChange(bool hasDacl, const std::vector<AccessEntry>& dacl,
                                               const std::string& owner, const std::vector<std::string>& trusted) {
  std::vector<std::string> found;
  auto add = [&](const std::string& sid) {
    if (!sid.empty() && !contains(trusted, sid) && !contains(found, sid)) found.push_back(sid);
  };
  add(owner);
  if (!hasDacl) {
    add(kSidEveryone);
    return found;
  }
  std::vector<std::pair<std::string, uint32_t>> denied;
  for (const AccessEntry& e : dacl) {
    if (e.inheritOnly || e.sid == kSidCreatorOwner) continue;
    auto d = std::find_if(denied.begin(), denied.end(), [&](const auto& p) { return p.first == e.sid; });
    if (!e.allow) {
      // GENERIC_ALL denied stands for every right.
      uint32_t mask = (e.mask & kGenericAll) ? ~0u : e.mask;
      if (d == denied.end()) denied.emplace_back(e.sid, mask);
      else d->second |= mask;
      continue;
    }
    uint32_t mask = e.mask;
    if (d != denied.end()) {
      // A generic right is granted in full only when none of its parts is denied.
      if (mask & kGenericAll) mask = (mask & ~kGenericAll) | kChangeRights;
      if (mask & 0x40000000u) mask = (mask & ~0x40000000u) | 0x2u | 0x4u;
      mask &= ~d->second;
    }
    if (grantsChange(mask)) add(e.sid);
  }
  return found;
}

bool isTrustedOwner(const std::string& owner, const std::string& self, bool allowInstaller) {
  return owner == self || owner == kSidSystem || owner == kSidAdministrators ||
         (allowInstaller && owner == kSidTrustedInstaller);
}

}  // namespace wendle

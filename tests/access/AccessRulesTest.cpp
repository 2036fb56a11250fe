// Which accounts a DACL and an owner let change a file or folder, and which
// owners a service process trusts.
#include "fs/AccessRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wendle {
namespace {

constexpr const char* kEveryone = "S-1-1-0";
constexpr const char* kUsers = "S-1-5-32-545";
constexpr const char* kAuthenticated = "S-1-5-11";
constexpr const char* kInteractive = "S-1-5-4";
constexpr const char* kSelf = "S-1-5-21-1-2-3-1001";
constexpr const char* kOther = "S-1-5-21-1-2-3-1002";

// Rights as Windows writes them in DACLs of files and folders.
constexpr uint32_t kFullControl = 0x1F01FF;
constexpr uint32_t kModify = 0x1301BF;
constexpr uint32_t kReadExecute = 0x1200A9;
constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kGenericAll = 0x10000000;
constexpr uint32_t kGenericRead = 0x80000000;
constexpr uint32_t kDeleteChild = 0x40;
constexpr uint32_t kAddFile = 0x2;
constexpr uint32_t kWriteDac = 0x40000;

const std::vector<std::string> kTrusted = {kSidSystem, kSidAdministrators, kSidTrustedInstaller, kSelf};

AccessEntry allow(const char* sid, uint32_t mask) { return {true, false, mask, sid}; }
AccessEntry deny(const char* sid, uint32_t mask) { return {false, false, mask, sid}; }
AccessEntry inheritOnly(const char* sid, uint32_t mask) { return {true, true, mask, sid}; }

// A folder as an installer leaves it under Program Files: nothing to report.
const std::vector<AccessEntry> kProgramFiles = {allow(kSidSystem, kFullControl), allow(kSidAdministrators, kFullControl),
                                                allow(kSidTrustedInstaller, kFullControl), allow(kUsers, kReadExecute),
                                                inheritOnly(kSidCreatorOwner, kGenericAll)};

struct Case {
  const char* name;
  std::vector<AccessEntry> extra;  // after the Program Files entries
  std::vector<std::string> expected;
};

TEST(AccessRules, WhoCanChangeAFolder) {
  const std::vector<Case> cases = {
      {"nothing open", {}, {}},
      {"Everyone modify", {allow(kEveryone, kModify)}, {kEveryone}},
      {"Users generic write", {allow(kUsers, kGenericWrite)}, {kUsers}},
      {"Authenticated Users generic all", {allow(kAuthenticated, kGenericAll)}, {kAuthenticated}},
      {"INTERACTIVE may add files", {allow(kInteractive, kAddFile)}, {kInteractive}},
      {"delete child alone counts", {allow(kUsers, kDeleteChild)}, {kUsers}},
      {"changing the permissions counts", {allow(kOther, kWriteDac)}, {kOther}},
      {"read and execute do not", {allow(kEveryone, kReadExecute | kGenericRead)}, {}},
      // A folder's inherited entry for the folder itself arrives without the
      // inherit-only flag: it counts like any other.
      {"inherit-only entries are ignored", {inheritOnly(kUsers, kGenericWrite)}, {}},
      {"CREATOR OWNER is ignored", {allow(kSidCreatorOwner, kFullControl)}, {}},
      {"each account once, in order",
       {allow(kUsers, kAddFile), allow(kEveryone, kModify), allow(kUsers, kGenericWrite)},
       {kUsers, kEveryone}},
  };
  for (const Case& c : cases) {
    std::vector<AccessEntry> dacl = kProgramFiles;
    dacl.insert(dacl.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(accountsThatCanChange(true, dacl, kSidAdministrators, kTrusted), c.expected) << c.name;
  }
}

TEST(AccessRules, ADenyEntryCancelsALaterAllowForTheSameAccount) {
  struct DenyCase {
    const char* name;
    std::vector<AccessEntry> dacl;
    std::vector<std::string> expected;
  };
  const std::vector<DenyCase> cases = {
      {"deny of what the allow gives", {deny(kEveryone, kModify), allow(kEveryone, kModify)}, {}},
      {"deny of generic all", {deny(kUsers, kGenericAll), allow(kUsers, kFullControl)}, {}},
      {"deny of the parts of generic write", {deny(kUsers, kAddFile | 0x4), allow(kUsers, kGenericWrite)}, {}},
      {"deny of part of the rights leaves the rest", {deny(kUsers, kAddFile), allow(kUsers, kModify)}, {kUsers}},
      {"a deny after the allow cancels nothing", {allow(kUsers, kModify), deny(kUsers, kModify)}, {kUsers}},
      {"a deny for another account cancels nothing", {deny(kEveryone, kModify), allow(kUsers, kModify)}, {kUsers}},
  };
  for (const DenyCase& c : cases)
    EXPECT_EQ(accountsThatCanChange(true, c.dacl, kSidSystem, kTrusted), c.expected) << c.name;
}

TEST(AccessRules, OwnerAndMissingDacl) {
  // An owner outside the trusted accounts may always change the permissions.
  EXPECT_EQ(accountsThatCanChange(true, kProgramFiles, kOther, kTrusted), std::vector<std::string>{kOther});
  EXPECT_EQ(accountsThatCanChange(true, kProgramFiles, kSelf, kTrusted), std::vector<std::string>{});
  // Owner first, then the entries; the account the service runs as is passed as trusted.
  std::vector<AccessEntry> dacl = {allow(kUsers, kModify), allow(kOther, kModify)};
  std::vector<std::string> trusted = kTrusted;
  trusted.push_back(kOther);
  EXPECT_EQ(accountsThatCanChange(true, dacl, kOther, trusted), std::vector<std::string>{kUsers});
  EXPECT_EQ(accountsThatCanChange(true, dacl, kEveryone, kTrusted), (std::vector<std::string>{kEveryone, kUsers, kOther}));
  // No DACL at all: everyone may do everything.
  EXPECT_EQ(accountsThatCanChange(false, {}, kSidSystem, kTrusted), std::vector<std::string>{kEveryone});
  // An empty DACL: nobody may.
  EXPECT_EQ(accountsThatCanChange(true, {}, kSidSystem, kTrusted), std::vector<std::string>{});
}

TEST(AccessRules, OwnersAServiceProcessTrusts) {
  struct OwnerCase {
    const char* owner;
    bool candidate;  // temporary directory candidates also trust TrustedInstaller
    bool semaphore;
  };
  const OwnerCase cases[] = {
      {kSelf, true, true},
      {kSidSystem, true, true},
      {kSidAdministrators, true, true},
      {kSidTrustedInstaller, true, false},
      {kOther, false, false},
      {kUsers, false, false},
      {kEveryone, false, false},
      {"", false, false},  // an owner that could not be read
  };
  for (const OwnerCase& c : cases) {
    EXPECT_EQ(isTrustedOwner(c.owner, kSelf, true), c.candidate) << c.owner;
    EXPECT_EQ(isTrustedOwner(c.owner, kSelf, false), c.semaphore) << c.owner;
  }
}

}  // namespace
}  // namespace wendle

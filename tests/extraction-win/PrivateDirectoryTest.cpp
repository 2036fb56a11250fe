// The extraction directory belongs to the launcher's account, and its removal
// empties only the directory this start made, never what a link points at.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

#include "base/ProcessState.h"
#include "fs/AccessRules.h"
#include "fs/win/Security.h"
#include "payload/Extraction.h"
#include "support/LogCapture.h"

namespace wendle {
namespace {

bool exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

void touch(const std::string& p) {
  HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << p;
  CloseHandle(h);
}

TEST(PrivateDirectory, TheDescriptorNamesOnlySystemAdministratorsAndThisAccount) {
  PSECURITY_DESCRIPTOR sd = newPrivateDirectoryDescriptor();
  ASSERT_NE(sd, nullptr);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the parent's entries must not flow in";
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
  ASSERT_TRUE(present);
  ASSERT_NE(dacl, nullptr);  // a null DACL would let everyone in
  const std::string expected[] = {kSidSystem, kSidAdministrators, processAccountSid()};
  ASSERT_EQ(dacl->AceCount, 3u);
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &raw));
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE),
              OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
    EXPECT_EQ(sidString(&ace->SidStart), expected[i]);
  }
  LocalFree(sd);
}

class ExtractionDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[MAX_PATH + 1];
    DWORD n = GetTempPathA(MAX_PATH + 1, buf);
    temp_ = std::string(buf, n) + "wendle-private-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(temp_.c_str(), nullptr);
    char old[MAX_PATH + 1];
    n = GetEnvironmentVariableA("TMP", old, MAX_PATH + 1);
    savedTmp_ = n > 0 && n <= MAX_PATH ? std::string(old, n) : std::string();
    SetEnvironmentVariableA("TMP", temp_.c_str());
    extractionDir.clear();
  }
  void TearDown() override {
    extractionDir.clear();
    removeDirectoryContents(temp_, true);
    RemoveDirectoryA(temp_.c_str());
    SetEnvironmentVariableA("TMP", savedTmp_.empty() ? nullptr : savedTmp_.c_str());
  }
  test::LogCapture log;
  std::string temp_, savedTmp_;
};

// Wine shows a directory's DACL through its Unix mode: an Everyone entry
// stands for the "other" bits, which the temporary folder itself has here.
TEST_F(ExtractionDirectory, OtherAccountsGetNoEntry) {
  createExtractionDir();
  ASSERT_FALSE(extractionDir.empty());
  std::string owner;
  bool hasDacl = false;
  std::vector<AccessEntry> dacl;
  std::wstring wide(extractionDir.begin(), extractionDir.end());
  ASSERT_TRUE(readAccess(wide, owner, &hasDacl, &dacl));
  EXPECT_TRUE(hasDacl);
  for (const AccessEntry& e : dacl)
    EXPECT_TRUE(e.sid == kSidSystem || e.sid == kSidAdministrators || e.sid == processAccountSid())
        << e.sid << " " << e.mask;
  EXPECT_EQ(accountsThatCanChange(hasDacl, dacl, owner, {kSidSystem, kSidAdministrators, processAccountSid()}),
            std::vector<std::string>{});
}

TEST_F(ExtractionDirectory, AReplacedDirectoryIsLeftAlone) {
  createExtractionDir();
  std::string dir = extractionDir;
  touch(dir + "\\mine.jar");
  // Someone moves the directory away and puts another of the same name in its place.
  std::string moved = temp_ + "\\moved";
  ASSERT_TRUE(MoveFileA(dir.c_str(), moved.c_str()));
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  touch(dir + "\\theirs.txt");
  removeExtractionDir();
  EXPECT_TRUE(exists(dir + "\\theirs.txt"));
  EXPECT_TRUE(log.contains(L"ERROR: " + std::wstring(dir.begin(), dir.end()) +
                           L" was replaced since it was made: not emptied"));
  // The directory itself, untouched, is removed as before.
  removeDirectoryContents(dir, true);
  RemoveDirectoryA(dir.c_str());
  ASSERT_TRUE(MoveFileA(moved.c_str(), dir.c_str()));
  removeExtractionDir();
  EXPECT_FALSE(exists(dir));
}

// Links can only be made from the Linux side (Wine's CreateSymbolicLinkW does
// nothing): with-links.sh lays out a directory with a link to a folder outside
// it and names it in WENDLE_LINK_FIXTURE.
TEST(Links, RemovalRemovesTheLinkNeverWhatItPointsAt) {
  char fixture[MAX_PATH + 1];
  DWORD n = GetEnvironmentVariableA("WENDLE_LINK_FIXTURE", fixture, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) GTEST_SKIP() << "run through with-links.sh";
  const std::string base(fixture, n);
  const std::string dir = base + "\\ext";
  ASSERT_EQ(GetFileAttributesA((dir + "\\dirlink").c_str()) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  // The removal on a start's error path, on a directory holding the links.
  removeDirectoryContents(dir, true);
  EXPECT_TRUE(exists(base + "\\outside\\keep.txt"));
  EXPECT_TRUE(exists(base + "\\outside\\sub\\deep.txt"));
  EXPECT_FALSE(exists(dir + "\\plain.txt"));
}

}  // namespace
}  // namespace wendle

// The leftover sweep of one temporary folder, in this process: which names it
// removes and which it leaves (other executables, starts still running, old
// directories without a marker, foreign names, this start's own directory,
// what another account owns, links), and that removal never leaves the
// directory through a link.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "base/win/Handles.h"
#include "payload/Leftovers.h"
#include "payload/win/LeftoverSweep.h"
#include "support/LogCapture.h"
#include "support/Scenario.h"

namespace wendle {
namespace {

const std::string kIdentity = "c:\\apps\\svc.exe";

bool writeFile(const std::wstring& path, const std::string& bytes) {
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD n = 0;
  return f && WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Wine cannot make a link itself: a Unix symbolic link, made by ln through
// Wine's start /unix, shows as a directory that is a reparse point. Empty
// when not under Wine.
std::string unixName(const std::wstring& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  auto convert = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = convert ? convert(path.c_str()) : nullptr;
  return name ? std::string(name) : std::string();
}

bool runUnix(const std::string& command) {
  std::wstring line = L"start.exe /wait /unix " + std::wstring(command.begin(), command.end());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

bool makeUnixLink(const std::wstring& target, const std::wstring& link) {
  // The link does not exist yet: convert its folder, then add its own name.
  std::wstring parent = link.substr(0, link.rfind(L'\\'));
  std::string t = unixName(target), p = unixName(parent);
  if (t.empty() || p.empty()) return false;
  std::string name(link.begin() + static_cast<std::ptrdiff_t>(parent.size()) + 1, link.end());
  if (!runUnix("/bin/ln -s " + t + " " + p + "/" + name)) return false;
  for (int i = 0; i < 100 && !exists(link); ++i) Sleep(50);
  return exists(link);
}

class LeftoverSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    root_ = std::wstring(base) + L"wendle-sweep-" + std::to_wstring(GetCurrentProcessId());
    temp_ = root_ + L"\\tmp";
    CreateDirectoryW(root_.c_str(), nullptr);
    CreateDirectoryW(temp_.c_str(), nullptr);
  }
  void TearDown() override {
    test::removeTree(root_);
    // Links that Wine cannot remove go from the Unix side.
    std::string unixRoot = unixName(root_);
    if (exists(root_) && !unixRoot.empty()) runUnix("/bin/rm -rf " + unixRoot);
  }

  // An extraction directory "<name>_dir1" with content, beside its marker "<name>".
  std::wstring leftover(const std::wstring& name, const std::string* marker) {
    std::wstring dir = temp_ + L"\\" + name + L"_dir1";
    CreateDirectoryW(dir.c_str(), nullptr);
    CreateDirectoryW((dir + L"\\lib").c_str(), nullptr);
    writeFile(dir + L"\\app.jar", "jar");
    writeFile(dir + L"\\lib\\native.dll", "dll");
    SetFileAttributesW((dir + L"\\lib\\native.dll").c_str(), FILE_ATTRIBUTE_READONLY);
    if (marker) writeFile(temp_ + L"\\" + name, *marker);
    return dir;
  }

  void sweep(OwnerTest ours = [](HANDLE, const std::wstring&, const std::string&) { return true; },
             const std::string& owner = std::string()) {
    sweepLeftovers(SweepJob{temp_, temp_ + L"\\wdl6.tmp_dir1", kIdentity, owner}, ours);
  }

  std::vector<std::wstring> names() const { return test::listDir(temp_); }

  test::LogCapture log_;
  std::wstring root_, temp_;
};

TEST_F(LeftoverSweep, RemovesOnlyEndedStartsOfThisExecutable) {
  const std::string other = "c:\\apps\\other.exe", empty, longer = kIdentity + "x";
  leftover(L"wdl1.tmp", &kIdentity);         // an ended start of this executable: removed
  leftover(L"WDLA2F.tmp", &kIdentity);       // Windows' own letter case: removed
  leftover(L"wdl2.tmp", &other);             // another executable's
  leftover(L"wdl3.tmp", &kIdentity);         // still running (its marker held below)
  leftover(L"wdl4.tmp", &empty);             // from a launcher without markers
  leftover(L"wdl5.tmp", nullptr);            // no marker at all
  leftover(L"wdl6.tmp", &kIdentity);         // this start's own
  leftover(L"wdlxyz.tmp", &kIdentity);       // not the pattern
  leftover(L"wdl7.tmp", &longer);            // a longer path
  UniqueFile held(CreateFileW((temp_ + L"\\wdl3.tmp").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  sweep();
  held.reset();
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"wdl2.tmp", L"wdl2.tmp_dir1", L"wdl3.tmp", L"wdl3.tmp_dir1",
                                                L"wdl4.tmp", L"wdl4.tmp_dir1", L"wdl5.tmp_dir1", L"wdl6.tmp",
                                                L"wdl6.tmp_dir1", L"wdl7.tmp", L"wdl7.tmp_dir1", L"wdlxyz.tmp",
                                                L"wdlxyz.tmp_dir1"}));
  EXPECT_TRUE(exists(temp_ + L"\\wdl3.tmp_dir1\\lib\\native.dll"));
}

// Wine runs every process as one account that owns every file: the owner test
// is the seam. A directory or a marker of another account stays.
std::vector<std::wstring> foreignPaths, askedPaths;

TEST_F(LeftoverSweep, LeavesWhatAnotherAccountOwns) {
  std::wstring foreignDir = leftover(L"wdl1.tmp", &kIdentity);
  leftover(L"wdl2.tmp", &kIdentity);
  foreignPaths = {foreignDir, temp_ + L"\\wdl2.tmp"};
  askedPaths.clear();
  sweep([](HANDLE, const std::wstring& path, const std::string&) {
    askedPaths.push_back(path);
    return std::find(foreignPaths.begin(), foreignPaths.end(), path) == foreignPaths.end();
  });
  EXPECT_TRUE(exists(foreignDir + L"\\app.jar"));
  EXPECT_TRUE(exists(temp_ + L"\\wdl2.tmp_dir1\\app.jar"));
  EXPECT_NE(std::find(askedPaths.begin(), askedPaths.end(), foreignDir), askedPaths.end());
  // With the real test, what this process makes is this account's; an owner
  // of another account's is not.
  writeFile(root_ + L"\\made", "");
  UniqueFile made(CreateFileW((root_ + L"\\made").c_str(), READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr));
  const std::string owner = ownerOf(made.get());
  ASSERT_FALSE(owner.empty());
  std::string another = owner;
  another.back() ^= 1;  // the last sub-authority: another account of the same domain
  sweep(ownedByThisAccount, another);
  EXPECT_TRUE(exists(foreignDir + L"\\app.jar"));
  sweep(ownedByThisAccount, owner);
  EXPECT_EQ(names(), std::vector<std::wstring>{});
}

TEST_F(LeftoverSweep, NeverFollowsALink) {
  const std::wstring outside = root_ + L"\\outside", outside2 = root_ + L"\\outside2";
  for (const std::wstring& d : {outside, outside2}) {
    CreateDirectoryW(d.c_str(), nullptr);
    writeFile(d + L"\\canary.txt", "keep");
  }
  std::wstring withLink = leftover(L"wdl1.tmp", &kIdentity);
  if (!makeUnixLink(outside, withLink + L"\\escape") || !makeUnixLink(outside2, temp_ + L"\\wdl2.tmp_dir1"))
    GTEST_SKIP() << "no Unix link could be made here";
  writeFile(temp_ + L"\\wdl2.tmp", kIdentity);
  ASSERT_NE(GetFileAttributesW((withLink + L"\\escape").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  sweep();
  // Neither link was followed: both targets keep their content.
  EXPECT_TRUE(exists(outside + L"\\canary.txt"));
  EXPECT_TRUE(exists(outside2 + L"\\canary.txt"));
  // The link in the temporary folder is no extraction directory: it stays.
  EXPECT_TRUE(exists(temp_ + L"\\wdl2.tmp_dir1"));
  EXPECT_TRUE(exists(temp_ + L"\\wdl2.tmp"));
  // Windows removes the link inside as a link, and then its directory. Wine
  // cannot remove a Unix link to a directory through RemoveDirectory or
  // DeleteFile (measured: 5; delete-on-close keeps it too), so there the
  // directory stays, with its marker, for a later start.
  EXPECT_TRUE(exists(withLink + L"\\escape"));
  EXPECT_FALSE(exists(withLink + L"\\app.jar"));
}

}  // namespace
}  // namespace wendle

/*
 * Looks for accounts outside a fixed list that could change the executable, its folder or the
 * options file beside it, and passes each finding to a callback. check reads a place's owner and
 * DACL, asks accountsThatCanChange which SIDs may modify it, and reports each by account name.
 * warnAboutWritablePlaces uses printLine as that callback, so each finding becomes one narrow line
 * on standard output.
 */
#include "service/win/WritablePlaces.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "base/Format.h"
#include "base/Log.h"
#include "fs/AccessRules.h"
#include "fs/Paths.h"
#include "fs/win/Security.h"

namespace wendle {
namespace {

void check(const std::wstring& path, const std::vector<std::string>& trusted, WritablePlaceFn report) {
  std::string owner;
  bool hasDacl = false;
  std::vector<AccessEntry> dacl;
  // A place whose permissions cannot be read is logged and skipped, giving no finding for it
  // instead of ending the search.
  if (!readAccess(path, owner, &hasDacl, &dacl)) {
    logMessage("cannot read permissions of %s", path.c_str());
    return;
  }
  for (const std::string& sid : accountsThatCanChange(hasDacl, dacl, owner, trusted)) report(path, accountName(sid));
}

bool present(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void printLine(const std::wstring& path, const std::wstring& account) {
  std::string line = toNarrow(writablePlaceLine(path, account) + L"\n", nullptr);
  std::fputs(line.c_str(), stdout);
}

}  // namespace

void findWritablePlaces(WritablePlaceFn report) {
  const std::vector<std::string> trusted = {kSidSystem, kSidAdministrators, kSidTrustedInstaller,
                                            processAccountSid()};
  // The module path is full and long; its folder ends in a backslash.
  const std::wstring& exe = getModulePathW();
  const std::wstring& folder = exeDirectoryW();
  check(exe, trusted, report);
  // Drops the trailing backslash, so "C:\App\" is checked as "C:\App".
  check(folder.substr(0, folder.size() - 1), trusted, report);
  // The options file a start reads: "<name>.vmoptions", else "<name>.exe.vmoptions".
  std::wstring options = exe.substr(0, exe.size() - 4) + L".vmoptions";
  // The ".exe.vmoptions" name is tried only when the first is absent; if neither exists, nothing
  // is checked.
  if (!present(options)) options = exe + L".vmoptions";
  if (present(options)) check(options, trusted, report);
}

std::wstring writablePlaceLine(const std::wstring& path, const std::wstring& account) {
  return formatW(L"Warning: %s is writable by %s: any account that can write there can run code as this service.",
                 path.c_str(), account.c_str());
}

void warnAboutWritablePlaces() {
  findWritablePlaces(printLine);
  std::fflush(stdout);
}

}  // namespace wendle

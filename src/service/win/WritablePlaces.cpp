#include "service/win/WritablePlaces.h"

#include <windows.h>

#include <cstdio>

#include "fs/AccessRules.h"
#include "fs/Paths.h"
#include "fs/win/Security.h"
#include "launcher/Log.h"

namespace wendle {
namespace {

void check(const std::wstring& path, const std::vector<std::string>& trusted, std::vector<WritablePlace>& out) {
  std::string owner;
  bool hasDacl = false;
  std::vector<AccessEntry> dacl;
  if (!readAccess(path, owner, &hasDacl, &dacl)) {
    logMessage(L"could not read the permissions of %s", path.c_str());
    return;
  }
  for (const std::string& sid : accountsThatCanChange(hasDacl, dacl, owner, trusted))
    out.push_back({path, accountName(sid)});
}

bool present(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

std::vector<WritablePlace> findWritablePlaces(const std::vector<std::string>& alsoTrusted) {
  std::vector<std::string> trusted = {kSidSystem, kSidAdministrators, kSidTrustedInstaller, processAccountSid()};
  trusted.insert(trusted.end(), alsoTrusted.begin(), alsoTrusted.end());
  std::vector<WritablePlace> found;
  // The module path is full and long; its folder ends in a backslash.
  const std::wstring& exe = getModulePathW();
  const std::wstring& folder = exeDirectoryW();
  check(exe, trusted, found);
  check(folder.substr(0, folder.size() - 1), trusted, found);
  // The options file a start reads: "<name>.vmoptions", else "<name>.exe.vmoptions".
  std::wstring options = exe.substr(0, exe.size() - 4) + L".vmoptions";
  if (!present(options)) options = exe + L".vmoptions";
  if (present(options)) check(options, trusted, found);
  return found;
}

std::wstring writablePlaceLine(const WritablePlace& place) {
  return L"Warning: " + place.path + L" is writable by " + place.account +
         L": any account that can write there can run code as this service.";
}

void warnAboutWritablePlaces() {
  // The service runs as LocalSystem, which is trusted already.
  for (const WritablePlace& place : findWritablePlaces({})) {
    std::string line = toNarrow(writablePlaceLine(place) + L"\n", nullptr);
    std::fputs(line.c_str(), stdout);
  }
  std::fflush(stdout);
}

}  // namespace wendle

// What a service runs and reads beside its executable, checked for accounts
// that could change it: the executable, its folder and the options file a
// start would read. Shared by the install words and any later report.
#pragma once

#include <string>
#include <vector>

namespace wendle {

struct WritablePlace {
  std::wstring path;     // full long path
  std::wstring account;  // as the system names it
};

// Each file or folder and each account outside SYSTEM, Administrators,
// TrustedInstaller, the process's own account and alsoTrusted (SIDs) that may
// change it.
std::vector<WritablePlace> findWritablePlaces(const std::vector<std::string>& alsoTrusted);

// The line for one finding, without its line feed.
std::wstring writablePlaceLine(const WritablePlace& place);

// Prints writablePlaceLine for each finding on standard output.
void warnAboutWritablePlaces();

}  // namespace wendle

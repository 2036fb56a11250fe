// What a service runs and reads beside its executable, checked for accounts
// that could change it: the executable, its folder and the options file a
// start would read. Shared by the install words and any later report.
#pragma once

#include <string>

namespace wendle {

// Receives one finding: the file or folder (full long path) and the account
// that may change it, as the system names it.
using WritablePlaceFn = void (*)(const std::wstring& path, const std::wstring& account);

// Calls report for each file or folder and each account outside SYSTEM,
// Administrators, TrustedInstaller and the process's own account that may
// change it. (The service runs as LocalSystem, which is trusted already.)
void findWritablePlaces(WritablePlaceFn report);

// The line for one finding, without its line feed.
std::wstring writablePlaceLine(const std::wstring& path, const std::wstring& account);

// Prints writablePlaceLine for each finding on standard output.
void warnAboutWritablePlaces();

}  // namespace wendle

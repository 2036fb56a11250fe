// The leftover sweep's Win32 seam, for tests: the sweep of one temporary
// directory with the owner test as a parameter (Wine runs every process as
// one account that owns every file).
#pragma once

#include <windows.h>

#include <string>

namespace wendle {

struct SweepJob {
  std::wstring tempDir;   // the temporary directory, no trailing backslash
  std::wstring ownDir;    // this start's extraction directory, never removed
  std::string identity;   // the marker content of this executable's starts
};

// True when the object's owner is this process's user or its default owner.
using OwnerTest = bool (*)(HANDLE object, const std::wstring& path);
bool ownedByThisAccount(HANDLE object, const std::wstring& path);

void sweepLeftovers(const SweepJob& job, const OwnerTest& ours = ownedByThisAccount);

// What a start of this executable writes into its marker: its full path,
// lower-cased, as the instance guard compares executables.
std::string extractionOwner();

}  // namespace wendle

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
  std::string owner;      // the owner (a SID in string form) of what this account creates
};

// The owner of a file or directory as a SID in string form; empty when unknown.
std::string ownerOf(HANDLE object);

// True when the object's owner is accountOwner (SweepJob::owner): by the
// process's user, or for an administrator by the Administrators group.
using OwnerTest = bool (*)(HANDLE object, const std::wstring& path, const std::string& accountOwner);
bool ownedByThisAccount(HANDLE object, const std::wstring& path, const std::string& accountOwner);

void sweepLeftovers(const SweepJob& job, OwnerTest ours = ownedByThisAccount);

// What a start of this executable writes into its marker: its full path,
// lower-cased, as the instance guard compares executables.
std::string extractionOwner();

}  // namespace wendle

// Owners, DACLs and private directories on the Windows side; the rules about
// who may be trusted are in fs/AccessRules.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fs/AccessRules.h"

namespace wendle {

struct LocalTraits {  // buffers the system allocates with LocalAlloc
  using Type = HLOCAL;
  static Type empty() { return nullptr; }
  static void close(Type h) { ::LocalFree(h); }
};

// The SID of the account the process runs as, in string form; empty when the
// token cannot be read.
std::string processAccountSid();
// A SID in string form; empty for a null or invalid SID.
std::string sidString(PSID sid);

// A self-relative descriptor that gives full control to SYSTEM, Administrators
// and the process's account only, inherited by files and folders made inside,
// protected from the parent's entries. Null when it cannot be built. Free with
// LocalFree.
PSECURITY_DESCRIPTOR newPrivateDirectoryDescriptor();

// CreateDirectoryA with that descriptor; the system's error code in lastError.
bool makePrivateDirectory(const std::string& path, uint32_t& lastError);

// The owner of an object through a handle opened with READ_CONTROL; empty
// when it cannot be read.
std::string ownerOfObject(HANDLE handle, int objectType);

// Owner and, when entries is not null, DACL of a file or folder; false when
// they cannot be read.
bool readAccess(const std::wstring& path, std::string& owner, bool* hasDacl, std::vector<AccessEntry>* entries);

// The account as the system names it ("Everyone", "BUILTIN\Users"); the SID
// itself when the system has no name for it.
std::wstring accountName(const std::string& sid);

}  // namespace wendle

/*
 * Wraps the Windows security calls the launcher uses: SIDs to and from text, the process token's
 * user, a protected descriptor for a private directory, and owners and DACL entries. Every buffer
 * the system allocates with LocalAlloc goes into UniqueLocal right after the call that made it, so
 * it is freed on every return path. readAccess walks the raw ACL itself to build its AccessEntry
 * records.
 */
#include "fs/win/Security.h"

#include <aclapi.h>
#include <sddl.h>

#include "base/Format.h"
#include "base/win/Handles.h"

namespace wendle {
namespace {

using UniqueLocal = UniqueResource<LocalTraits>;

}  // namespace

std::string sidString(PSID sid) {
  // A null SID gives an empty string without calling the system.
  if (sid == nullptr) return std::string();
  LPSTR text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return std::string();
  UniqueLocal owned(text);
  // The std::string copies the text before owned frees the system's buffer at scope end.
  return std::string(text);
}

std::string processAccountSid() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return std::string();
  UniqueHandle token(raw);
  // A TOKEN_USER with its SID fits well within this.
  alignas(TOKEN_USER) unsigned char buffer[256];
  DWORD size = 0;
  // Any failure gives an empty string, including a token user larger than the buffer.
  if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return std::string();
  return sidString(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

PSECURITY_DESCRIPTOR newPrivateDirectoryDescriptor() {
  std::string self = processAccountSid();
  // Without the account's own SID the descriptor is not built at all.
  if (self.empty()) return nullptr;
  // P: protected; OICI: files and folders made inside inherit; FA: full control.
  std::string sddl = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + self + ")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return nullptr;
  return descriptor;
}

bool makePrivateDirectory(const std::string& path, uint32_t& lastError) {
  UniqueLocal descriptor(newPrivateDirectoryDescriptor());
  if (!descriptor) {
    // Without it the directory would take the parent's entries: not made.
    lastError = ERROR_INVALID_SECURITY_DESCR;
    return false;
  }
  // The descriptor only has to live until CreateDirectoryA returns; the handle is not inheritable.
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.get(), FALSE};
  BOOL made = CreateDirectoryA(path.c_str(), &attributes);
  // The error code is read at once, on success too, before another call can change it.
  lastError = GetLastError();
  return made != FALSE;
}

std::string ownerOfObject(HANDLE handle, int objectType) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, static_cast<SE_OBJECT_TYPE>(objectType), OWNER_SECURITY_INFORMATION, &owner, nullptr,
                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return std::string();
  // owner points into descriptor, so sidString reads it before owned frees the descriptor.
  UniqueLocal owned(descriptor);
  return sidString(owner);
}

bool readAccess(const std::wstring& path, std::string& owner, bool* hasDacl, std::vector<AccessEntry>* entries) {
  PSID ownerSid = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The DACL is requested only when the caller wants entries.
  SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | (entries ? DACL_SECURITY_INFORMATION : 0);
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, wanted, &ownerSid, nullptr, &dacl, nullptr, &descriptor) !=
      ERROR_SUCCESS)
    return false;
  UniqueLocal owned(descriptor);
  owner = sidString(ownerSid);
  if (!entries) return true;
  *hasDacl = dacl != nullptr;
  entries->clear();
  // The entries follow the ACL header back to back, each giving its own size.
  auto* next = reinterpret_cast<BYTE*>(dacl) + sizeof(ACL);
  // A null DACL ends the loop at once, leaving entries empty.
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i, next += reinterpret_cast<ACE_HEADER*>(next)->AceSize) {
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(next);
    BYTE type = ace->Header.AceType;
    // Allowed and denied entries share their layout up to the SID.
    if (type != ACCESS_ALLOWED_ACE_TYPE && type != ACCESS_DENIED_ACE_TYPE) continue;
    // Each record holds, in order: allowed or denied, inherit-only, access mask, and the SID as
    // text.
    entries->push_back({type == ACCESS_ALLOWED_ACE_TYPE, (ace->Header.AceFlags & INHERIT_ONLY_ACE) != 0, ace->Mask,
                        sidString(&ace->SidStart)});
  }
  return true;
}

std::wstring accountName(const std::string& sid) {
  PSID raw = nullptr;
  // SID text that cannot be parsed is returned widened byte by byte.
  if (!ConvertStringSidToSidA(sid.c_str(), &raw)) return std::wstring(sid.begin(), sid.end());
  UniqueLocal owned(raw);
  wchar_t name[256], domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use;
  if (!LookupAccountSidW(nullptr, raw, name, &nameSize, domain, &domainSize, &use))
    return std::wstring(sid.begin(), sid.end());
  // With a domain the result is domain\name, such as BUILTIN\Users; otherwise it is the name
  // alone.
  return domain[0] ? formatW(L"%s\\%s", domain, name) : std::wstring(name);
}

}  // namespace wendle

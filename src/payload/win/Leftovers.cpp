// The leftover sweep on Windows. It often runs as LocalSystem in a directory
// that every account can write (C:\Windows\Temp), so it removes with care:
// only names of its own pattern directly in the temporary directory, only
// what its own account owns, and never through a junction or symbolic link
// (a reparse point inside a directory is removed as the link it is; one in
// the temporary directory itself is no directory of ours and stays).
#include "payload/Leftovers.h"

#include <windows.h>
#include <aclapi.h>

#include "base/Log.h"
#include "base/ProcessState.h"
#include "base/win/Handles.h"
#include "fs/Paths.h"
#include "fs/win/Security.h"
#include "payload/win/LeftoverSweep.h"

namespace wendle {
namespace {

// The marker of this process, open from the claim to the process's end.
UniqueFile heldMarker;
// The sweep's thread, started after the VM's creation.
UniqueHandle sweepThread;

}  // namespace

std::string ownerOf(HANDLE object) { return ownerOfObject(object, SE_FILE_OBJECT); }

bool ownedByThisAccount(HANDLE object, const std::wstring& path, const std::string& accountOwner) {
  bool ours = !accountOwner.empty() && ownerOf(object) == accountOwner;
  if (!ours) logMessage("%s not ours", path.c_str());
  return ours;
}

namespace {

// Opens a name without following it, whatever it is.
UniqueFile openNoFollow(const std::wstring& path, DWORD access, DWORD share) {
  HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return UniqueFile(h);
}

bool isPlainDirectory(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// True when the marker's owner has ended and it was a start of identity: the
// file opens while no writer holds it, is a plain file the account owns and
// holds exactly identity. A marker still held fails to open (sharing).
bool endedStartOf(const std::wstring& marker, const SweepJob& job, OwnerTest ours) {
  const std::string& identity = job.identity;
  UniqueFile file = openNoFollow(marker, GENERIC_READ | READ_CONTROL, FILE_SHARE_READ);
  DWORD err = GetLastError();
  if (!file) {
    if (err == ERROR_SHARING_VIOLATION) logMessage("%s in use", marker.c_str());
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      info.nFileSizeHigh != 0 || info.nFileSizeLow != identity.size() || !ours(file.get(), marker, job.owner))
    return false;
  std::string content(identity.size(), '\0');
  DWORD read = 0;
  return ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr) &&
         read == content.size() && content == identity;
}

// Removes the entries below dir; a reparse point is removed as a link, never entered.
void removeContents(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  UniqueFind find(FindFirstFileW((dir + L"\\*").c_str(), &entry));
  if (!find) return;
  do {
    std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring child = dir + L"\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
      SetFileAttributesW(child.c_str(), entry.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
    if (isPlainDirectory(entry.dwFileAttributes)) removeContents(child);
    // A link goes as the link it is: RemoveDirectory for one to a directory,
    // DeleteFile for one to a file.
    BOOL removed = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(child.c_str())
                                                                      : DeleteFileW(child.c_str());
    DWORD err = GetLastError();
    if (!removed) logMessage("%s not removed (%d)", child.c_str(), static_cast<int>(err));
  } while (FindNextFileW(find.get(), &entry));
}

void removeLeftover(const std::wstring& dir, const std::wstring& marker, const SweepJob& job, OwnerTest ours) {
  {
    // Held without delete sharing while its contents go, so the directory
    // cannot be swapped for a link under the removal.
    UniqueFile handle = openNoFollow(dir, READ_CONTROL | FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !GetFileInformationByHandle(handle.get(), &info) || !isPlainDirectory(info.dwFileAttributes) ||
        !ours(handle.get(), dir, job.owner))
      return;
    logMessage("removing %s", dir.c_str());
    removeContents(dir);
  }
  BOOL removed = RemoveDirectoryW(dir.c_str());
  DWORD err = GetLastError();
  if (!removed) {
    logMessage("%s not removed (%d)", dir.c_str(), static_cast<int>(err));
    return;  // the marker keeps the name reserved while the directory stays
  }
  if (!DeleteFileW(marker.c_str())) {
    err = GetLastError();
    logMessage("%s not removed (%d)", marker.c_str(), static_cast<int>(err));
  }
}

DWORD WINAPI sweepMain(void* parameter) {
  SweepJob* job = static_cast<SweepJob*>(parameter);
  sweepLeftovers(*job);
  delete job;
  return 0;
}

}  // namespace

void sweepLeftovers(const SweepJob& job, OwnerTest ours) {
  WIN32_FIND_DATAW entry;
  UniqueFind find(FindFirstFileW((job.tempDir + L"\\wdl*.tmp_dir*").c_str(), &entry));
  if (find) {
    do {
      std::wstring name = entry.cFileName;
      std::string narrowName;
      for (wchar_t c : name) narrowName.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      // A link in the temporary directory is nobody's extraction directory.
      if (!isExtractionDirName(narrowName) || !isPlainDirectory(entry.dwFileAttributes)) continue;
      std::wstring dir = job.tempDir + L"\\" + name;
      if (_wcsicmp(dir.c_str(), job.ownDir.c_str()) == 0) continue;
      // The name is ASCII: the reserved file's name is as long in both widths.
      std::wstring marker = job.tempDir + L"\\" + name.substr(0, reservedFileOf(narrowName).size());
      if (endedStartOf(marker, job, ours)) removeLeftover(dir, marker, job, ours);
    } while (FindNextFileW(find.get(), &entry));
  }
}

bool claimReservedFile(const std::string& reservedFile, const std::string& identity) {
  // READ_CONTROL: the sweep reads from it whose files are this account's.
  UniqueFile file(CreateFileA(reservedFile.c_str(), GENERIC_WRITE | READ_CONTROL, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  DWORD err = GetLastError();
  if (!file) {
    logMessage("%S not claimed (%d)", reservedFile.c_str(), static_cast<int>(err));
    return false;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart != 0) {
    logMessage("%S not claimed (%d)", reservedFile.c_str(), -1);
    return false;
  }
  DWORD written = 0;
  BOOL ok = WriteFile(file.get(), identity.data(), static_cast<DWORD>(identity.size()), &written, nullptr);
  err = GetLastError();
  if (!ok || written != identity.size()) {
    logMessage("%S not claimed (%d)", reservedFile.c_str(), static_cast<int>(err));
    return false;
  }
  heldMarker = std::move(file);
  return true;
}

void releaseReservedFile(const std::string& reservedFile) {
  heldMarker.reset();
  if (!DeleteFileA(reservedFile.c_str())) {
    DWORD err = GetLastError();
    logMessage("%S not removed (%d)", reservedFile.c_str(), static_cast<int>(err));
  }
}

void startLeftoverSweep() {
  if (extractionDir.empty() || !heldMarker) return;
  std::wstring dir = toWide(extractionDir);
  size_t slash = dir.rfind(L'\\');
  if (slash == std::wstring::npos) return;
  // Everything the thread reads is its own copy, settled before it starts.
  // This account's files are owned as this process's own marker is.
  SweepJob* job = new SweepJob{dir.substr(0, slash), dir, extractionOwner(), ownerOf(heldMarker.get())};
  HANDLE thread = CreateThread(nullptr, 0, sweepMain, job, 0, nullptr);
  DWORD err = GetLastError();
  if (thread == nullptr) {
    logError("sweep: CreateThread failed (%d)", static_cast<int>(err));
    delete job;
    return;
  }
  sweepThread.reset(thread);
}

void finishLeftoverSweep() {
  if (!sweepThread) return;
  WaitForSingleObject(sweepThread.get(), INFINITE);
  sweepThread.reset();
}

std::string extractionOwner() { return getFullPath(getModulePath(), false); }

}  // namespace wendle

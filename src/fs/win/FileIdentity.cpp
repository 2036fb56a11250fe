/*
 * Reads a directory's volume serial number and 64-bit file index through a handle opened on the
 * path itself, not on a link's target. The result is marked valid only when the path is a
 * directory and not a reparse point.
 */
#include "fs/win/FileIdentity.h"

#include <windows.h>

#include "base/win/Handles.h"

namespace wendle {

FileIdentity directoryIdentity(const std::string& path) {
  FileIdentity id;
  // Opened as the link itself when it is one; no access beyond attributes.
  UniqueFile dir(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!dir) return id;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(dir.get(), &info)) return id;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return id;
  id.volume = info.dwVolumeSerialNumber;
  // The two halves are joined: high 1 and low 5 give 0x100000005.
  id.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.valid = true;
  return id;
}

}  // namespace wendle

/*
 * Loads a runtime's C runtime libraries by full path from its bin folder and returns their
 * handles, which freeLibraries later releases in reverse order. The folder is scanned once per
 * load group, so every library of an earlier group loads before any library of a later one. It
 * also builds the ";"-separated folder list used to look for java.exe, and it removes the current
 * directory from the library search.
 */
#include "jvm_discovery/win/LibraryPlaces.h"

#include "base/Log.h"
#include "base/win/Handles.h"
#include "fs/Paths.h"
#include "jvm_discovery/RuntimeLibraries.h"

namespace wendle {

std::vector<HMODULE> loadCRuntimeFrom(const std::string& binDirectory) {
  std::vector<HMODULE> loaded;
  const std::string pattern = binDirectory + "\\*.dll";
  // One pass over the folder per group keeps the order without a list of names.
  for (int group = 0; group < kCRuntimeLoadGroups; ++group) {
    WIN32_FIND_DATAA entry;
    UniqueFind find(FindFirstFileA(pattern.c_str(), &entry));
    // If the folder cannot be listed, the remaining groups are skipped and the handles loaded so
    // far are returned.
    if (!find) break;
    do {
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || cRuntimeLoadGroup(entry.cFileName) != group) continue;
      std::string path = binDirectory + "\\" + entry.cFileName;
      HMODULE library = LoadLibraryA(path.c_str());
      // The error is read before logMessage runs, because logging may change the thread's last
      // error.
      DWORD err = GetLastError();
      logMessage("Loading %S (%d)", path.c_str(), library ? 0 : static_cast<int>(err));
      if (library != nullptr) loaded.push_back(library);
    } while (FindNextFileA(find.get(), &entry));
  }
  return loaded;
}

void freeLibraries(std::vector<HMODULE>& libraries) {
  for (auto it = libraries.rbegin(); it != libraries.rend(); ++it) FreeLibrary(*it);
  libraries.clear();
}

std::string javaSearchPlaces(const std::string& pathValue) {
  // The system folders have short paths; one that does not fit is left out.
  char system[MAX_PATH + 1], windows[MAX_PATH + 1];
  UINT s = GetSystemDirectoryA(system, MAX_PATH + 1);
  UINT w = GetWindowsDirectoryA(windows, MAX_PATH + 1);
  std::string places = exeDirectory();
  // When the buffer is too short, these calls return the size needed including the terminator, so
  // a result above MAX_PATH means the path did not fit. A result of zero means the call failed.
  if (s > 0 && s <= MAX_PATH) places += ";" + std::string(system, s);
  if (w > 0 && w <= MAX_PATH) places += ";" + std::string(windows, w) + "\\system;" + std::string(windows, w);
  for (const std::string& element : absolutePathElements(pathValue)) places += ";" + element;
  return places;
}

void leaveCurrentDirectoryOutOfLibrarySearch() {
  BOOL set = SetDllDirectoryW(L"");
  DWORD err = GetLastError();
  if (!set) logMessage("SetDllDirectoryW failed (%d)", static_cast<int>(err));
}

}  // namespace wendle

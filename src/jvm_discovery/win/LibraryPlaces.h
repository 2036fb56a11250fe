// Where the runtime's code may come from: its C runtime libraries loaded from
// its own bin folder, and the places searched for java.exe.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wendle {

// Loads, by full path, the C runtime libraries in binDirectory
// (cRuntimeLoadOrder); returns the handles of those that loaded.
std::vector<HMODULE> loadCRuntimeFrom(const std::string& binDirectory);
// Frees them again, last loaded first.
void freeLibraries(std::vector<HMODULE>& libraries);

// The system's search order for an executable without the current directory:
// the launcher's folder, the system folders, the Windows folder, then PATH's
// absolute elements (pathValue: PATH's value); ";"-separated, for SearchPathA.
std::string javaSearchPlaces(const std::string& pathValue);

// Takes the current directory out of the library search of this process and
// of the processes it starts.
void leaveCurrentDirectoryOutOfLibrarySearch();

}  // namespace wendle

// What earlier starts of the same executable left in the temporary directory:
// an extraction directory "<reserved file>_dir<seconds>" beside its reserved
// file "wdl<hex>.tmp". The reserved file is the directory's marker: the
// process that made the directory writes its executable's full path into it
// and holds it open for its lifetime, so that a later start can tell that the
// owner has ended (the file opens again) and whose the directory was (the
// path). Those of ended processes of the same executable are removed; nothing
// else is, and directories from before markers existed stay.
//
// The name rules are portable; the Win32 side is in payload/win/Leftovers.cpp.
#pragma once

#include <string>

namespace wendle {

// True for an extraction directory's own name (no path): "wdl", one to four
// hexadecimal digits, ".tmp_dir", an optional "-" and one to ten digits; the
// letters in either case.
bool isExtractionDirName(const std::string& name);

// The reserved file's name of such a directory name: the name through ".tmp".
std::string reservedFileOf(const std::string& dirName);

// Opens the reserved file as this process's marker, writes identity into it
// and keeps it open; false (logged) when it is not an empty file of its own.
bool claimReservedFile(const std::string& reservedFile, const std::string& identity);
// Closes the marker (when held) and deletes the reserved file.
void releaseReservedFile(const std::string& reservedFile);

// Starts removing, on a thread of its own, the leftovers of ended earlier
// starts of this executable beside extractionDir (nothing when it is empty).
void startLeftoverSweep();
// Waits until that thread has ended (at once when none runs).
void finishLeftoverSweep();

}  // namespace wendle

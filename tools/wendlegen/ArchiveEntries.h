// Looks into the zip archives (jars) a configuration embeds, to see whether a
// class the launcher will ask for is there.
#pragma once

#include <string>

namespace wendle::gen {

enum class EntryLookup {
  Found,
  Absent,
  Unreadable,   // not a zip archive wendlegen can read
  Unsupported,  // this build of wendlegen has no zip reader
};

// Whether the archive at path (UTF-8) holds the entry (a '/'-separated name,
// matched with case).
EntryLookup findArchiveEntry(const std::string& path, const std::string& entry);

}  // namespace wendle::gen

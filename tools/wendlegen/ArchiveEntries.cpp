/*
 * Answers whether a zip archive holds a named entry. Builds with minizip open the archive and look
 * the entry up; other builds always answer Unsupported.
 */
#include "ArchiveEntries.h"

#ifdef WENDLEGEN_HAVE_MINIZIP
#include <minizip/unzip.h>
#endif

namespace wendle::gen {

#ifdef WENDLEGEN_HAVE_MINIZIP

EntryLookup findArchiveEntry(const std::string& path, const std::string& entry) {
  unzFile archive = unzOpen64(path.c_str());
  if (!archive) return EntryLookup::Unreadable;
  const int found = unzLocateFile(archive, entry.c_str(), 1);  // 1: names compare with case
  // The archive is closed before the lookup result is examined, whatever unzLocateFile returned.
  unzClose(archive);
  return found == UNZ_OK ? EntryLookup::Found : EntryLookup::Absent;
}

#else

EntryLookup findArchiveEntry(const std::string&, const std::string&) { return EntryLookup::Unsupported; }

#endif

}  // namespace wendle::gen

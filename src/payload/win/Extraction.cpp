#include "payload/Extraction.h"

#include <windows.h>

#include <cstring>

#include <ctime>
#include <vector>

#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "base/win/Handles.h"
#include "base/Text.h"
#include "fs/Paths.h"
#include "fs/TempDir.h"
#include "fs/win/FileIdentity.h"
#include "fs/win/Security.h"
#include "payload/ByteSource.h"
#include "payload/ConfigStore.h"
#include "payload/EmbeddedNames.h"
#include "payload/Leftovers.h"
#include "payload/PayloadFormat.h"
#include "payload/PayloadReader.h"
#include "payload/win/LeftoverSweep.h"
#include "payload/win/OwnExecutable.h"

namespace wendle {

// Every exit through exitLauncher (base) removes the extraction directory.
[[maybe_unused]] const bool cleanupInstalled = (setExitCleanup(&removeExtractionDir), true);

namespace {

constexpr int kDirAttempts = 10;
constexpr size_t kPathLimit = kTextBufferSize;

std::vector<std::string> splitNames(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// What extractionDir named when it was made: the removal empties only that.
FileIdentity createdDirectory;
// The reserved file this process claimed for extractionDir; empty when none.
std::string reservedFile;

[[noreturn]] void failFileNotCreated() { failWithMessage(keys::kMsgFatalError, keys::kFatalFileNotCreated); }

}  // namespace

bool writeToFile(void* file, const void* data, uint32_t size, uint32_t& written, uint32_t& lastError) {
  DWORD n = 0;
  BOOL ok = WriteFile(static_cast<HANDLE>(file), data, size, &n, nullptr);
  lastError = GetLastError();
  written = n;
  return ok != FALSE;
}

bool makeDirectory(const std::string& path, uint32_t& lastError) {
  // Private to this account, whatever the temporary directory lets others do.
  return makePrivateDirectory(path, lastError);
}

void createExtractionDir(const DirectoryCreateFn& create) {
  const std::string owner = extractionOwner();
  for (int attempt = 0; attempt < kDirAttempts; ++attempt) {
    std::string tempFile = makeTempFileName();
    if (tempFile.empty()) continue;  // nothing reserved: the next attempt draws again
    // The reserved file marks the directory as this process's (Leftovers.h).
    bool claimed = claimReservedFile(tempFile, owner);
    extractionDir = formatA("%s_dir%d", tempFile.c_str(), static_cast<int32_t>(std::time(nullptr)));
    logMessage("Temp dir3: %S", extractionDir.c_str());
    uint32_t err = ERROR_FILENAME_EXCED_RANGE;
    if (extractionDir.size() < kPathLimit && create(extractionDir, err)) {
      createdDirectory = directoryIdentity(extractionDir);
      if (claimed) reservedFile = tempFile;
      return;
    }
    logMessage("Could not create dir (%d)", static_cast<int>(err));
    if (claimed) releaseReservedFile(tempFile);
  }
  extractionDir.clear();
  failWithMessage(keys::kMsgFatalError, keys::kFatalNoExtractionDir);
}

namespace {
// Undoes the content mask eight bytes at a time (the size-optimised build does
// not vectorise a byte loop).
void unmask(uint8_t* data, uint32_t n) {
  constexpr uint64_t wide = 0x0101010101010101ull * payload::kContentMask;
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    w ^= wide;
    std::memcpy(data + i, &w, 8);
  }
  for (; i < n; ++i) data[i] ^= payload::kContentMask;
}
}  // namespace

int copyPayloadBytesTo(ByteSource& source, const PayloadWriteFn& write, int64_t count) {
  std::vector<uint8_t> buffer(payload::kCopyBufferSize);
  int64_t copied = 0;
  while (copied < count) {
    uint32_t want = static_cast<uint32_t>(std::min<int64_t>(count - copied, payload::kCopyBufferSize));
    uint32_t got = 0, err = 0;
    bool ok = source.read(buffer.data(), want, got, err);
    if (!ok || got == 0) {
      logError("ReadFile failed %d %d %I64d", static_cast<int>(got), static_cast<int>(err), copied);
      return kCopyReadFailed;
    }
    unmask(buffer.data(), got);
    uint32_t written = 0;
    while (written < got) {
      uint32_t n = 0, werr = 0;
      bool wrote = write(buffer.data() + written, got - written, n, werr);
      // A call that reports success but writes nothing would repeat forever.
      if (!wrote || n == 0 || n > got - written) {
        logError("WriteFile failed %d %d", static_cast<int>(got - written), static_cast<int>(werr));
        return kCopyWriteFailed;
      }
      written += n;
    }
    copied += got;
  }
  return kCopyOk;
}

int copyPayloadBytes(ByteSource& source, void* target, int64_t count, const FileWriteFn& write) {
  return copyPayloadBytesTo(
      source,
      [target, &write](const void* data, uint32_t size, uint32_t& written, uint32_t& lastError) {
        return write(target, data, size, written, lastError);
      },
      count);
}

int extractFile(ByteSource& source, const std::string& path, const FileWriteFn& write) {
  PayloadReader reader(source);
  int64_t size = 0;
  if (!reader.readLong(size)) failWithText(reader.failure());
  logMessage("extracting %S (size: %I64d)", path.c_str(), size);
  if (size <= 0) return kCopyOk;
  UniqueFile file;
  if (path.size() < kPathLimit) {
    file = UniqueFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    DWORD err = GetLastError();
    if (!file) logError("could not create %S (%d)", path.c_str(), static_cast<int>(err));
  } else {
    logError("could not create %S (path longer than %d characters)", path.c_str(), static_cast<int>(kPathLimit - 1));
  }
  if (!file) failFileNotCreated();
  // The handle closes on every way out, so a failed copy leaves a file that
  // the removal of the directory can delete.
  return copyPayloadBytes(source, file.get(), size, write);
}

int extractFilesFrom(const std::function<std::unique_ptr<ByteSource>()>& openSource, const FileWriteFn& write) {
  logMessage("extracting files");
  int32_t count = getConfigInt(keys::kEmbeddedFileCount);
  logMessage("Included files: %d", count);
  // Only a count of 0 goes without a directory; a negative one creates it and
  // extracts nothing.
  if (count == 0) {
    extractionDir.clear();
    return kCopyOk;
  }
  createExtractionDir();
  std::unique_ptr<ByteSource> source = openSource();
  const std::vector<std::string> names = splitNames(getConfigStringCopy(keys::kEmbeddedFileNames));
  int32_t extracted = 0;
  for (const std::string& name : names) {
    if (extracted >= count) break;
    // The name is data from the file: one that would lead out of the
    // directory is treated like a file that cannot be created.
    if (const char* problem = embeddedNameProblem(name, fileApiToWide)) {
      logError("refusing embedded file name %S (%S)", name.c_str(), problem);
      failFileNotCreated();
    }
    size_t slash = firstSeparator(name, fileApiLeadBytePredicate(), false);
    if (slash != std::string::npos) {
      std::string dir = extractionDir + "\\" + name.substr(0, slash);
      logMessage("creating directory %S", dir.c_str());
      BOOL made = CreateDirectoryA(dir.c_str(), nullptr);
      DWORD err = GetLastError();
      if (!made && err != ERROR_ALREADY_EXISTS) logError("failed to create directory %S", dir.c_str());
    }
    std::string path = extractionDir + "\\" + name;
    int result = extractFile(*source, path, write);
    if (result != kCopyOk) {
      logError("Failed to extract %S", path.c_str());
      return result;
    }
    ++extracted;
  }
  unextractedPosition = source->position();
  source.reset();
  logMessage("extracting files done");
  return kCopyOk;
}

int extractFiles() {
  return extractFilesFrom([] {
    std::unique_ptr<ByteSource> source = openOwnExecutable();
    source->seek(static_cast<int32_t>(configStore().configEndPosition));
    return source;
  });
}

void failUnlessExtracted(int result) {
  if (result != kCopyOk) failWithMessage(keys::kMsgFatalError, keys::kFatalExtractionFailed);
}

void removeDirectoryContents(const std::string& path, bool descend) {
  if (path.empty() || path[0] == '.') return;
  logMessage("emptying %S", path.c_str());
  std::string base = path;
  if (base.back() != '\\') base += '\\';
  WIN32_FIND_DATAA entry;
  UniqueFind find(FindFirstFileA((base + "*.*").c_str(), &entry));
  DWORD err = GetLastError();
  if (!find) {
    if (err != ERROR_FILE_NOT_FOUND) logMessage("nothing to empty in %S (%d)", path.c_str(), static_cast<int>(err));
    return;
  }
  do {
    std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    std::string child = base + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      logMessage("attempting to remove %S (%d)", child.c_str(), descend ? 1 : 0);
      // A link (symbolic link, junction) is removed itself, never what it points at.
      if (descend && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) removeDirectoryContents(child, false);
      BOOL removed = RemoveDirectoryA(child.c_str());
      DWORD rerr = GetLastError();
      if (!removed) logMessage("could not remove %S (%d)", child.c_str(), static_cast<int>(rerr));
    } else {
      logMessage("attempting to delete %S", child.c_str());
      BOOL deleted = DeleteFileA(child.c_str());
      DWORD derr = GetLastError();
      if (!deleted) logMessage("could not delete %S (%d)", child.c_str(), static_cast<int>(derr));
    }
  } while (FindNextFileA(find.get(), &entry));
}

void removeExtractionDir() {
  if (extractionDir.empty()) return;
  // The path may have been replaced (by a link, say) since it was made.
  if (!(directoryIdentity(extractionDir) == createdDirectory)) {
    logError("%S was replaced since it was made: not emptied", extractionDir.c_str());
    return;
  }
  removeDirectoryContents(extractionDir, true);
  BOOL removed = RemoveDirectoryA(extractionDir.c_str());
  DWORD err = GetLastError();
  if (!removed) logMessage("could not remove %S (%d)", extractionDir.c_str(), static_cast<int>(err));
  // Its reserved file goes with it; while the directory stays, the held
  // marker lets a later start remove it.
  if (removed && !reservedFile.empty()) releaseReservedFile(reservedFile);
}

}  // namespace wendle

// The embedded files: written into a fresh per-run directory under the
// temporary directory before the Java runtime is searched for, and removed
// again whenever the launcher ends through exitLauncher. Implemented for
// Windows in payload/win/Extraction.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace wendle {

class ByteSource;

// Results of copyPayloadBytes, extractFile and extractFiles.
constexpr int kCopyOk = 0;
constexpr int kCopyReadFailed = 1;
constexpr int kCopyWriteFailed = 2;

// Writes up to size bytes of data to file (a Windows file handle); false when
// the write call failed. written receives the bytes written, lastError the
// system's error code. The launcher writes with writeToFile (WriteFile); tests
// pass failures that no file system produces on demand.
using FileWriteFn =
    std::function<bool(void* file, const void* data, uint32_t size, uint32_t& written, uint32_t& lastError)>;
bool writeToFile(void* file, const void* data, uint32_t size, uint32_t& written, uint32_t& lastError);

// Creates one directory; false when it could not, with the system's error code
// in lastError. The launcher uses makeDirectory: a directory private to the
// process's account (SYSTEM, Administrators and that account, protected).
using DirectoryCreateFn = std::function<bool(const std::string& path, uint32_t& lastError)>;
bool makeDirectory(const std::string& path, uint32_t& lastError);

// Extracts the files named by settings key 2003 (count: key 2002) from the
// launcher's own executable into a new extraction directory; sets
// extractionDir and unextractedPosition. Returns 0 or the failed copy's code.
int extractFiles();
// The same with the records read from the source that openSource returns,
// positioned at the first record; it is opened only once the directory exists.
int extractFilesFrom(const std::function<std::unique_ptr<ByteSource>()>& openSource,
                     const FileWriteFn& write = writeToFile);
// Ends the launcher (message 1009, "16") when an extraction result is not kCopyOk.
void failUnlessExtracted(int result);

// Sets extractionDir to "<reserved temp file>_dir<seconds>" and creates it;
// ends the launcher (message 1009, "7") after ten failed attempts.
void createExtractionDir(const DirectoryCreateFn& create = makeDirectory);

// Reads one record (size, masked content) and writes it to path. A size of 0
// or less creates no file. Ends the launcher (message 1009, "11") when the file
// cannot be created.
int extractFile(ByteSource& source, const std::string& path, const FileWriteFn& write = writeToFile);

// Copies count bytes through one buffer, undoing the content mask. target is a
// Windows file handle.
int copyPayloadBytes(ByteSource& source, void* target, int64_t count, const FileWriteFn& write = writeToFile);

// Writes up to size bytes of data; false when the write call failed. written
// receives the bytes written, lastError the system's error code.
using PayloadWriteFn =
    std::function<bool(const void* data, uint32_t size, uint32_t& written, uint32_t& lastError)>;
// copyPayloadBytes through a write function. A write that reports success but
// writes 0 bytes is a write failure.
int copyPayloadBytesTo(ByteSource& source, const PayloadWriteFn& write, int64_t count);

// Deletes the entries of path and, with descend, the entries of its
// sub-directories and those sub-directories. Never descends into a link
// (symbolic link, junction): the link itself is removed, never what it points
// at. Does nothing for an empty path or one beginning with ".".
void removeDirectoryContents(const std::string& path, bool descend);

// Removes extractionDir with its contents when it is set (for exitLauncher),
// only while that path is still the directory createExtractionDir made (its
// file identity, taken at creation).
void removeExtractionDir();

}  // namespace wendle

/*
 * Wraps a Win32 file handle as a ByteSource so the payload reader can seek and read the running
 * executable or any other file. openFileSource opens the file and hands its handle to
 * FileByteSource, which owns it from then on. openOwnExecutable does the same for the module's
 * wide path and turns an open failure into a log entry and the launcher's error text.
 */
#include "payload/win/OwnExecutable.h"

#include <windows.h>

#include "base/Errors.h"
#include "base/Log.h"
#include "base/win/Handles.h"
#include "fs/Paths.h"

namespace wendle {
namespace {

class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(HANDLE h) : file_(h) {}

  // Seeks are absolute from the start of the file, and a later non-negative seek clears an earlier
  // refusal: seek(-4) then seek(16) reads from offset 16.
  void seek(int32_t position) override {
    // Windows refuses a negative position and leaves the file pointer where it
    // was: remember the refusal so that the next read fails instead of reading
    // from the old place.
    refused_ = position < 0;
    if (refused_) return;
    SetFilePointer(file_.get(), position, nullptr, FILE_BEGIN);
  }

  // One ReadFile per call, so got may fall below size at the end of the file; lastError is taken
  // right after the call whether or not it succeeded.
  bool read(void* dest, uint32_t size, uint32_t& got, uint32_t& lastError) override {
    if (refused_) {
      got = 0;
      lastError = ERROR_NEGATIVE_SEEK;
      return false;
    }
    DWORD n = 0;
    BOOL ok = ReadFile(file_.get(), dest, size, &n, nullptr);
    lastError = GetLastError();
    got = n;
    return ok != FALSE;
  }

  uint32_t position() override {
    LARGE_INTEGER zero{}, pos{};
    // A zero-distance move from FILE_CURRENT reports the pointer without moving it; the 64-bit
    // offset is cut to 32 bits.
    SetFilePointerEx(file_.get(), zero, &pos, FILE_CURRENT);
    return static_cast<uint32_t>(pos.QuadPart);
  }

 private:
  UniqueFile file_;
  bool refused_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> openFileSource(const std::wstring& path, uint32_t& lastError) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  lastError = GetLastError();
  // The FileByteSource takes the handle only after this check, so it never owns
  // INVALID_HANDLE_VALUE.
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<FileByteSource>(h);
}

std::unique_ptr<ByteSource> openOwnExecutable() {
  const std::wstring& path = getModulePathW();
  uint32_t err = 0;
  std::unique_ptr<ByteSource> source = openFileSource(path, err);
  if (!source) {
    logError("Could not open %s", path.c_str());
    logMessage("CreateFileW failed (%d)", static_cast<int>(err));
    failWithText(L"Error opening media file. Please move this file to an ascii-only path like c:\\");
  }
  return source;
}

}  // namespace wendle

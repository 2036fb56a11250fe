// Extracts one 256 MiB embedded file record through the launcher's own copy
// loop (its copy buffer, the content mask undone) and copies the same record
// file with CopyFileW on the same disk; prints both throughputs (medians) and
// their ratio. Rounds alternate which goes first, so that neither side alone
// gets the warmer cache or the write-back of the other's output.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "payload/ByteSource.h"
#include "payload/Extraction.h"
#include "payload/PayloadFormat.h"

namespace {

// Writes one record file (a 64-bit length, then 256 MiB of masked pseudo-random bytes) and times
// two ways of turning it back into a plain file, once each per round. FileSource adapts a Win32
// handle to the ByteSource interface that wendle::extractFile reads, so the launcher's own copy
// loop runs against a real file. Each lambda pushes one timing per success and deletes its output,
// so every round starts from the same directory contents. Any failure ends the program with 1
// before printing, so the median indexing below always has kRounds samples.
constexpr int64_t kSize = 256LL * 1024 * 1024;
// Odd on purpose: with 7 sorted samples, index kRounds / 2 = 3 is the exact middle one.
constexpr int kRounds = 7;

class FileSource final : public wendle::ByteSource {
 public:
  explicit FileSource(HANDLE h) : h_(h) {}
  ~FileSource() override { CloseHandle(h_); }
  // Positions are 32-bit here; the record's 8-byte length plus 256 MiB stays far below that limit.
  void seek(int32_t position) override { SetFilePointer(h_, position, nullptr, FILE_BEGIN); }
  // lastError is taken after every ReadFile, success or not; a successful read at end of file
  // returns true with got 0.
  bool read(void* dest, uint32_t size, uint32_t& got, uint32_t& lastError) override {
    DWORD n = 0;
    BOOL ok = ReadFile(h_, dest, size, &n, nullptr);
    lastError = GetLastError();
    got = n;
    return ok != FALSE;
  }
  // Moving 0 bytes from the current position returns where the next read starts, cut to 32 bits.
  uint32_t position() override {
    LARGE_INTEGER zero{}, pos{};
    SetFilePointerEx(h_, zero, &pos, FILE_CURRENT);
    return static_cast<uint32_t>(pos.QuadPart);
  }

 private:
  HANDLE h_;
};

double seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

// Stops at the first failed write but closes the handle either way; the file is the length
// followed by the content.
bool writeRecordFile(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  int64_t size = kSize;
  bool ok = WriteFile(h, &size, sizeof size, &n, nullptr) != FALSE;
  std::vector<uint8_t> chunk(1 << 20);
  uint32_t x = 12345;
  // kSize is an exact multiple of the 1 MiB chunk, so 256 chunks are written and nothing is cut
  // short.
  for (int64_t done = 0; ok && done < kSize; done += static_cast<int64_t>(chunk.size())) {
    for (auto& b : chunk) {
      // Each byte is the top 8 bits of the next state, XORed with kContentMask so that the
      // extraction, which undoes the mask, writes the generated bytes.
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 24) ^ wendle::payload::kContentMask;
    }
    ok = WriteFile(h, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr) != FALSE;
  }
  CloseHandle(h);
  return ok;
}

}  // namespace

int main() {
  wchar_t tmp[MAX_PATH + 1];
  DWORD len = GetTempPathW(MAX_PATH + 1, tmp);
  std::wstring dir = std::wstring(tmp, len) + L"wendle-bench-extract";
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring record = dir + L"\\record.bin";
  const std::wstring copy = dir + L"\\copy.bin";
  if (!writeRecordFile(record)) {
    std::fprintf(stderr, "cannot write %ls\n", record.c_str());
    return 1;
  }
  // extractFile takes a narrow path, so the directory is converted through the ANSI code page.
  char narrowDir[MAX_PATH + 1];
  WideCharToMultiByte(CP_ACP, 0, dir.c_str(), -1, narrowDir, MAX_PATH + 1, nullptr, nullptr);
  const std::string extracted = std::string(narrowDir) + "\\extracted.bin";

  std::vector<double> extractTimes, copyTimes;
  // Only CopyFileW itself is timed; deleting the copy afterwards makes every round write a new
  // file.
  auto copyOnce = [&]() -> bool {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    BOOL copied = CopyFileW(record.c_str(), copy.c_str(), FALSE);
    QueryPerformanceCounter(&b);
    if (!copied) {
      std::fprintf(stderr, "CopyFileW failed (%lu)\n", GetLastError());
      return false;
    }
    copyTimes.push_back(seconds(a, b));
    DeleteFileW(copy.c_str());
    return true;
  };
  auto extractOnce = [&]() -> bool {
    HANDLE h = CreateFileW(record.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // source owns h from here and closes it on scope exit, including the failure return.
    FileSource source(h);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    int result = wendle::extractFile(source, extracted);
    QueryPerformanceCounter(&b);
    if (result != 0) {
      std::fprintf(stderr, "extraction failed (%d)\n", result);
      return false;
    }
    extractTimes.push_back(seconds(a, b));
    DeleteFileA(extracted.c_str());
    return true;
  };
  for (int round = 0; round < kRounds; ++round) {
    // Even rounds copy first and odd rounds extract first; && skips the second run after a
    // failure.
    bool ok = round % 2 ? extractOnce() && copyOnce() : copyOnce() && extractOnce();
    if (!ok) return 1;
  }
  DeleteFileW(record.c_str());
  RemoveDirectoryW(dir.c_str());

  std::sort(extractTimes.begin(), extractTimes.end());
  std::sort(copyTimes.begin(), copyTimes.end());
  // For example, 0.5 s for 256 MiB gives 512 MiB/s; a ratio above 1 means the extraction was
  // faster than CopyFileW.
  const double mib = static_cast<double>(kSize) / (1024.0 * 1024.0);
  const double extractRate = mib / extractTimes[kRounds / 2];
  const double copyRate = mib / copyTimes[kRounds / 2];
  std::printf("extract 256 MiB (%u-byte buffer, mask): %.0f MiB/s (median of %d)\n",
              static_cast<unsigned>(wendle::payload::kCopyBufferSize), extractRate, kRounds);
  std::printf("plain copy (CopyFileW), same bytes, same disk: %.0f MiB/s (median of %d)\n", copyRate, kRounds);
  std::printf("ratio extract/copy: %.2f\n", extractRate / copyRate);
  return 0;
}

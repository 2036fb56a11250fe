// File extraction from an in-memory payload, in this process: the paths that
// do not end the launcher, and as death tests the failures that only a
// replaced system call can make (root under Wine passes every permission).
// The other paths that end the launcher are scenarios (ExtractionScenarioTest).
#include "payload/Extraction.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/ProcessState.h"
#include "payload/ByteSource.h"
#include "payload/ConfigStore.h"
#include "payload/PayloadFormat.h"
#include "support/LogCapture.h"

namespace wendle {
namespace {

// One embedded file record: signed 64-bit size, then the masked content.
void appendRecord(std::vector<uint8_t>& out, const std::string& content, int64_t sizeField) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(sizeField) >> (8 * i)));
  for (char c : content) out.push_back(static_cast<uint8_t>(c) ^ payload::kContentMask);
}

std::string readAll(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string s;
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) s.append(buf, n);
  CloseHandle(h);
  return s;
}

DWORD attributes(const std::string& p) { return GetFileAttributesA(p.c_str()); }

class Extraction : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"TMP", "TEMP"}) {
      char v[MAX_PATH + 1];
      DWORD len = GetEnvironmentVariableA(n, v, MAX_PATH + 1);
      saved_.push_back(len > 0 && len <= MAX_PATH ? std::string(v, len) : std::string());
    }
    char buf[MAX_PATH + 1];
    DWORD n = GetTempPathA(MAX_PATH + 1, buf);
    std::string base(buf, n), leaf = "wendle-extract-" + tempSuffix();
    // A death test's child inherits the folder its parent set up.
    bool inherited =
        base.size() > leaf.size() + 1 && base.compare(base.size() - leaf.size() - 1, leaf.size(), leaf) == 0;
    temp_ = inherited ? base.substr(0, base.size() - 1) : base + leaf;
    CreateDirectoryA(temp_.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", temp_.c_str());
    SetEnvironmentVariableA("TEMP", temp_.c_str());
    configStore().clear();
    extractionDir.clear();
    unextractedPosition = 0;
  }
  void TearDown() override {
    removeExtractionDir();
    extractionDir.clear();
    removeDirectoryContents(temp_, true);
    RemoveDirectoryA(temp_.c_str());
    configStore().clear();
    SetEnvironmentVariableA("TMP", saved_[0].empty() ? nullptr : saved_[0].c_str());
    SetEnvironmentVariableA("TEMP", saved_[1].empty() ? nullptr : saved_[1].c_str());
  }
  void setFiles(const std::string& count, const std::string& names) {
    configStore().settings[keys::kEmbeddedFileCount] = count;
    configStore().settings[keys::kEmbeddedFileNames] = names;
  }
  int extract(std::vector<uint8_t> bytes, int32_t start = 0) { return extract(std::move(bytes), writeToFile, start); }
  int extract(std::vector<uint8_t> bytes, const FileWriteFn& write, int32_t start = 0) {
    return extractFilesFrom(
        [bytes, start] {
          auto source = std::make_unique<MemoryByteSource>(bytes);
          source->seek(start);
          return std::unique_ptr<ByteSource>(std::move(source));
        },
        write);
  }

  virtual std::string tempSuffix() { return std::to_string(GetCurrentProcessId()); }

  test::LogCapture log;
  std::string temp_;
  std::vector<std::string> saved_;
};

TEST_F(Extraction, FilesAreWrittenInNameOrderWithTheirDirectory) {
  std::vector<uint8_t> bytes(10, 0xEE);  // the configuration block stands in front
  std::string big(20000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  appendRecord(bytes, "jar bytes", 9);
  appendRecord(bytes, big, static_cast<int64_t>(big.size()));
  appendRecord(bytes, "not extracted", 13);
  setFiles("2", "a.jar;;lib\\b.dll;");
  ASSERT_EQ(extract(bytes, 10), kCopyOk);

  ASSERT_FALSE(extractionDir.empty());
  EXPECT_EQ(readAll(extractionDir + "\\a.jar"), "jar bytes");
  EXPECT_EQ(readAll(extractionDir + "\\lib\\b.dll"), big);
  EXPECT_EQ(unextractedPosition, 10u + 8 + 9 + 8 + 20000);

  const std::wstring dir(extractionDir.begin(), extractionDir.end());
  const std::vector<std::wstring> expected = {
      L"extracting files",
      L"Included files: 2",
      L"Temp dir3: " + dir,
      L"extracting " + dir + L"\\a.jar (size: 9)",
      L"creating directory " + dir + L"\\lib",
      L"extracting " + dir + L"\\lib\\b.dll (size: 20000)",
      L"extracting files done",
  };
  std::vector<std::wstring> seen;
  for (const auto& l : log.lines)
    if (l.rfind(L"tempPath is", 0) != 0 && l.rfind(L"tempFile is", 0) != 0) seen.push_back(l);
  EXPECT_EQ(seen, expected);
}

TEST_F(Extraction, ASizeZeroRecordCreatesNoFile) {
  std::vector<uint8_t> bytes;
  appendRecord(bytes, "", 0);
  appendRecord(bytes, "x", 1);
  setFiles("2", "empty.txt;one.txt");
  ASSERT_EQ(extract(bytes), kCopyOk);
  EXPECT_EQ(attributes(extractionDir + "\\empty.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(readAll(extractionDir + "\\one.txt"), "x");
  const std::wstring dir(extractionDir.begin(), extractionDir.end());
  EXPECT_TRUE(log.contains(L"extracting " + dir + L"\\empty.txt (size: 0)"));
}

TEST_F(Extraction, NoCountMeansNoDirectory) {
  setFiles("0", "a.jar");
  unextractedPosition = 0;
  EXPECT_EQ(extract({}), kCopyOk);
  EXPECT_TRUE(extractionDir.empty());
  EXPECT_EQ(unextractedPosition, 0u);
  configStore().clear();
  EXPECT_EQ(extract({}), kCopyOk);
  EXPECT_TRUE(extractionDir.empty());
  EXPECT_FALSE(log.contains(L"extracting files done"));
}

TEST_F(Extraction, AShortRecordIsAReadFailure) {
  std::vector<uint8_t> bytes;
  appendRecord(bytes, std::string(7000, 'q'), 9000);
  setFiles("1", "cut.bin");
  EXPECT_EQ(extract(bytes), kCopyReadFailed);
  const std::wstring path = std::wstring(extractionDir.begin(), extractionDir.end()) + L"\\cut.bin";
  EXPECT_TRUE(log.contains(L"ERROR: ReadFile failed 0 0 7000")) << [&] {
    std::wstring all;
    for (auto& l : log.lines) all += l + L"\n";
    return std::string(all.begin(), all.end());
  }();
  EXPECT_TRUE(log.contains(L"ERROR: Failed to extract " + path));
  // The partial file was closed, so the removal takes it with the directory.
  std::string dir = extractionDir;
  removeExtractionDir();
  EXPECT_EQ(attributes(dir), INVALID_FILE_ATTRIBUTES);
}

// Content over several pieces of the copy buffer: every byte in place, the
// mask undone across each piece boundary, and the record after it found.
TEST_F(Extraction, ContentOverSeveralBufferPiecesIsExact) {
  std::string big(2 * payload::kCopyBufferSize + 13, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  std::vector<uint8_t> bytes;
  appendRecord(bytes, big, static_cast<int64_t>(big.size()));
  appendRecord(bytes, "tail", 4);
  setFiles("2", "big.bin;tail.txt");
  ASSERT_EQ(extract(bytes), kCopyOk);
  EXPECT_TRUE(readAll(extractionDir + "\\big.bin") == big);
  EXPECT_EQ(readAll(extractionDir + "\\tail.txt"), "tail");
  EXPECT_EQ(unextractedPosition, bytes.size());
}

// A record cut after more than one full piece reports what was copied.
TEST_F(Extraction, ARecordCutAfterSeveralPiecesReportsTheBytesCopied) {
  const size_t have = payload::kCopyBufferSize + payload::kCopyBufferSize / 2;
  std::vector<uint8_t> bytes;
  appendRecord(bytes, std::string(have, 'r'), static_cast<int64_t>(3 * payload::kCopyBufferSize));
  setFiles("1", "cut.bin");
  EXPECT_EQ(extract(bytes), kCopyReadFailed);
  EXPECT_TRUE(log.contains(L"ERROR: ReadFile failed 0 0 " + std::to_wstring(have)));
  EXPECT_EQ(readAll(extractionDir + "\\cut.bin"), std::string(have, 'r'));
}

TEST_F(Extraction, RemovalTakesFilesSubDirectoriesAndTheDirectory) {
  std::vector<uint8_t> bytes;
  appendRecord(bytes, "1", 1);
  appendRecord(bytes, "2", 1);
  appendRecord(bytes, "3", 1);
  setFiles("3", "a.jar;lib\\b.dll;lib\\c.dll");
  ASSERT_EQ(extract(bytes), kCopyOk);
  std::string dir = extractionDir;
  log.lines.clear();
  removeExtractionDir();
  EXPECT_EQ(attributes(dir), INVALID_FILE_ATTRIBUTES);
  const std::wstring w(dir.begin(), dir.end());
  EXPECT_TRUE(log.contains(L"emptying " + w));
  EXPECT_TRUE(log.contains(L"attempting to delete " + w + L"\\a.jar"));
  EXPECT_TRUE(log.contains(L"attempting to remove " + w + L"\\lib (1)"));
  EXPECT_TRUE(log.contains(L"emptying " + w + L"\\lib"));
  EXPECT_TRUE(log.contains(L"attempting to delete " + w + L"\\lib\\b.dll"));
  // The reserved file beside the directory goes with it.
  EXPECT_EQ(attributes(dir.substr(0, dir.rfind("_dir"))), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Extraction, RemovalIgnoresEmptyAndDotPaths) {
  std::string keep = temp_ + "\\keep.txt";
  HANDLE h = CreateFileA(keep.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
  // The process runs in some directory; ".\" paths never reach the file system.
  removeDirectoryContents(".\\tmp", true);
  removeDirectoryContents("", true);
  EXPECT_TRUE(log.lines.empty());
  extractionDir.clear();
  removeExtractionDir();
  EXPECT_NE(attributes(keep), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Extraction, DirectoriesCreatedInTheSameSecondDiffer) {
  createExtractionDir();
  std::string first = extractionDir;
  createExtractionDir();
  EXPECT_NE(first, extractionDir);
  EXPECT_NE(attributes(first) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(attributes(extractionDir) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  RemoveDirectoryA(first.c_str());
}

// The directory is created on the last of the ten attempts, each on a new name.
TEST_F(Extraction, TheTenthDirectoryAttemptStillCounts) {
  std::vector<std::string> tried;
  createExtractionDir([&](const std::string& path, uint32_t& err) {
    tried.push_back(path);
    if (tried.size() < 10) {
      err = ERROR_ACCESS_DENIED;
      return false;
    }
    return makeDirectory(path, err);
  });
  ASSERT_EQ(tried.size(), 10u);
  EXPECT_EQ(extractionDir, tried.back());
  EXPECT_NE(attributes(extractionDir) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  for (size_t i = 1; i < tried.size(); ++i) EXPECT_NE(tried[i], tried[i - 1]);
  size_t failures = 0;
  for (const auto& l : log.lines) failures += l == L"Could not create dir (5)";
  EXPECT_EQ(failures, 9u);
}

// In a death test's child the log goes to standard error, after which the
// launcher writes the error text there too; the parent checks both.
class StderrLog : public LogBackend {
 public:
  bool enabled() override { return true; }
  void writeLine(const std::wstring& text, bool isError) override {
    std::string line = isError ? "ERROR: " : "";
    for (wchar_t c : text) line += c < 0x80 ? static_cast<char>(c) : '?';
    line += "\n";
    DWORD done = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &done, nullptr);
  }
};

void routeFailuresToStderr() {
  static StderrLog stderrLog;
  setLogBackend(&stderrLog);
  messageBoxMode = false;
}

// How many lines of text are exactly line (CR LF or LF ends).
size_t countLines(const std::string& text, const std::string& line) {
  size_t count = 0, start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    count += l == line;
    start = end + 1;
  }
  return count;
}

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ResultOf;

// The child's temporary folder is named after the test, so the parent can
// look into it and remove what the ended child left behind.
class ExtractionDeathTest : public Extraction {
 protected:
  std::string tempSuffix() override { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  void SetUp() override {
    Extraction::SetUp();
    configStore().settings[keys::kMsgFatalError] = "The launcher failed with error {0}.";
  }
  // The folder's entries (the reserved files and any directory left).
  std::vector<std::string> tempEntries(bool directories) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((temp_ + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      std::string name = entry.cFileName;
      bool dir = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (name != "." && name != ".." && dir == directories) names.push_back(name);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
  }
};

TEST_F(ExtractionDeathTest, TenFailedDirectoryAttemptsEndTheLauncher) {
  EXPECT_EXIT(
      {
        routeFailuresToStderr();
        createExtractionDir([](const std::string&, uint32_t& err) {
          err = ERROR_ACCESS_DENIED;
          return false;
        });
      },
      ::testing::ExitedWithCode(1),
      AllOf(ResultOf([](const std::string& e) { return countLines(e, "Could not create dir (5)"); }, 10u),
            HasSubstr("The launcher failed with error 7.")));
  // No directory was made, and each attempt deleted the reserved file it took.
  EXPECT_TRUE(tempEntries(true).empty());
  EXPECT_TRUE(tempEntries(false).empty());
}

// A write call that fails part-way through a file: the remaining byte count
// and the system's error are logged, the launcher ends with error 16 and the
// directory with the partial file is removed.
TEST_F(ExtractionDeathTest, AFailingWriteEndsTheLauncherAndRemovesTheDirectory) {
  setFiles("2", "a.jar;lib\\b.dll");
  std::vector<uint8_t> bytes;
  appendRecord(bytes, "first", 5);
  appendRecord(bytes, std::string(5000, 'b'), 5000);
  EXPECT_EXIT(
      {
        routeFailuresToStderr();
        int calls = 0;
        failUnlessExtracted(extract(bytes, [&calls](void* file, const void* data, uint32_t size, uint32_t& written,
                                                    uint32_t& err) {
          // The first file goes through; the second gets 1000 bytes, then a failure.
          if (++calls == 1) return writeToFile(file, data, size, written, err);
          if (calls == 2) return writeToFile(file, data, 1000, written, err);
          written = 0;
          err = ERROR_DISK_FULL;
          return false;
        }));
      },
      ::testing::ExitedWithCode(1),
      AllOf(HasSubstr("ERROR: WriteFile failed 4000 112\n"), HasSubstr("\\lib\\b.dll\n"),
            HasSubstr("ERROR: Failed to extract "), HasSubstr("The launcher failed with error 16.")));
  // Neither the directory nor its reserved file is left.
  EXPECT_TRUE(tempEntries(true).empty());
  EXPECT_TRUE(tempEntries(false).empty());
}

}  // namespace
}  // namespace wendle

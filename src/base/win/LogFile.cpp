#include "base/win/LogFile.h"

#include <windows.h>

#include <ctime>
#include <string>

#include "base/FileText.h"
#include "base/Format.h"
#include "base/Log.h"
#include "base/win/Handles.h"
#include "base/Text.h"

namespace wendle {
namespace {

constexpr int kLastLogNumber = 1000;

std::string utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Text mode of the C runtime: every line feed is written as CR LF.
std::string textModeBytes(const std::wstring& text) {
  std::string in = utf8(text), out;
  out.reserve(in.size() + 8);
  for (char c : in) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

bool envIsYes(const char* name) {
  char buf[kTextBufferSize];
  DWORD n = GetEnvironmentVariableA(name, buf, kTextBufferSize);
  return n == 3 && std::string(buf, n) == "yes";
}

class FileLog final : public LogBackend {
 public:
  explicit FileLog(LogDirectoryFn chooseDirectory) : chooseDirectory_(chooseDirectory) {
    InitializeCriticalSection(&lock_);
  }

  bool enabled() override {
    EnterCriticalSection(&lock_);
    if (!initialised_) {
      initialised_ = true;
      if (envIsYes("WENDLE_LOG") || envIsYes("STRANDIX_LOG")) initialiseFile();
    }
    bool on = !path_.empty();
    LeaveCriticalSection(&lock_);
    return on;
  }

  void writeLine(const std::wstring& text, bool isError) override {
    EnterCriticalSection(&lock_);
    if (!path_.empty()) {
      std::string bytes = textModeBytes((isError ? L"ERROR: " + text : text) + L"\n");
      if (created_) {
        // The first call keeps the freshly created file open for its own line.
        writeTo(created_, bytes);
        created_.reset();
      } else {
        appendBytes(bytes);
      }
    }
    LeaveCriticalSection(&lock_);
  }

  const wchar_t* path() {
    EnterCriticalSection(&lock_);
    const wchar_t* p = path_.empty() ? nullptr : path_.c_str();
    LeaveCriticalSection(&lock_);
    return p;
  }

 private:
  static bool writeTo(const UniqueFile& f, const std::string& bytes) {
    DWORD done = 0;
    return WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
  }

  bool appendBytes(const std::string& bytes) {
    // Only the file this process created; one made in its place is not written to.
    UniqueFile f(CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;  // logging never fails visibly
    return writeTo(f, bytes);
  }

  // Only a file that does not exist yet: one that another account prepared
  // never receives what this process logs.
  bool create(const std::wstring& path, DWORD& err) {
    created_ = UniqueFile(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    err = GetLastError();
    return static_cast<bool>(created_);
  }

  void initialiseFile() {
    std::wstring dir = chooseDirectory_ ? chooseDirectory_() : std::wstring();
    if (dir.empty()) dir = L"c:\\";
    else if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    DWORD err = 0;
    for (int n = 1; n <= kLastLogNumber && path_.empty(); ++n) {
      std::wstring candidate = formatW(L"%ssdx_nlog_%d.log", dir.c_str(), n);
      if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
      if (create(candidate, err)) path_ = candidate;
      // Taken since the check: the next number. Any other failure: the fallback.
      else if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
    }
    if (path_.empty()) {
      if (!create(L"c:\\sdx_nlog", err)) return;  // logging stays off, with no log path
      path_ = L"c:\\sdx_nlog";
    }
    std::wstring exe = moduleFileNameW();
    std::time_t now = std::time(nullptr);
    const char* when = std::ctime(&now);
    std::string header = "\xEF\xBB\xBF" + textModeBytes(formatW(L"Started executable %s at %S\n", exe.c_str(), when ? when : "\n"));
    writeTo(created_, header);
  }

  LogDirectoryFn chooseDirectory_;
  CRITICAL_SECTION lock_;
  bool initialised_ = false;
  std::wstring path_;
  UniqueFile created_;
};

FileLog* fileLog = nullptr;

}  // namespace

void installFileLog(LogDirectoryFn chooseDirectory) {
  if (fileLog == nullptr) {
    fileLog = new FileLog(chooseDirectory);  // lives until the process ends
    setLogBackend(fileLog);
  }
}

const wchar_t* getLogPath() { return fileLog ? fileLog->path() : nullptr; }

}  // namespace wendle

#include "Record.h"

#include <windows.h>

#include <vector>

namespace standin {
namespace {

// Returns empty when the variable is unset, is empty, or does not fit: in that last case the
// returned n is the needed size, which is at least the buffer's size.
std::wstring env(const wchar_t* name) {
  std::vector<wchar_t> buffer(32768);
  DWORD n = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return std::wstring();
  return std::wstring(buffer.data(), n);
}

// Empty items are skipped. Tracing "a,,b": "a" is kept, start moves to 2, the comma there gives no
// item, and "b" is taken up to the end. Start then passes the size and the loop ends.
std::vector<std::string> words() {
  std::string all = utf8FromWide(env(L"WENDLE_STANDIN_JVM").c_str());
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    if (comma == std::string::npos) comma = all.size();
    if (comma > start) out.push_back(all.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

}  // namespace

void record(const std::string& line) {
  std::wstring path = env(L"WENDLE_STANDIN_JVM_RECORD");
  if (path.empty()) return;
  // The file is opened for each line and closed again; sharing lets the test read it, and other
  // processes append to it, meanwhile.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// Matches whole words only, and reads the environment afresh on each call.
bool behaviour(const std::string& word) {
  for (const std::string& w : words())
    if (w == word) return true;
  return false;
}

bool behaviourValue(const std::string& key, const std::string& value) {
  return behaviour(key + "=" + value);
}

// A negative length converts through the terminator, which the conversion then includes and which
// is dropped below.
std::string utf8FromWide(const wchar_t* text, int length) {
  if (length == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  if (length < 0 && !out.empty()) out.pop_back();  // the terminator
  return out;
}

std::string utf8(const std::u16string& text) {
  return utf8FromWide(reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()));
}

// Converts through the ANSI code page to wide text, then on to UTF-8.
std::string utf8FromAnsi(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::string();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  return utf8FromWide(wide.c_str());
}

// The bytes are written unchanged, and with no standard handle they are silently dropped.
void writeStd(bool error, const std::string& text) {
  HANDLE h = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace standin

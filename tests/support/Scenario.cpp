/*
 * Runs the launcher under test in a directory of its own and gathers what it produced. A Scenario
 * creates a directory under the system temp path, named after the process id and a counter, and
 * removes the whole tree when it is destroyed. buildLauncher and writeLauncherBytes place
 * launchers made from the stub inside that directory. run starts one with its standard handles
 * redirected to files and a rebuilt environment, waits up to a timeout, then reads back the output
 * files and the newest launcher log found in the scenario's temp directory. The free functions
 * handle text conversion, file access and paths as Wine sees them.
 */
#include "support/Scenario.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "base/ConfigKeys.h"

#ifndef WENDLE_STUB
#error "WENDLE_STUB must name the launcher stub"
#endif

namespace wendle::test {
namespace {

// The first call measures the size including the terminator, hence n - 1. Invalid or empty input
// gives an empty string.
std::wstring widen(const char* s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  return w;
}


// Converts to the process's ANSI code page, because payload::buildLauncher takes narrow paths.
std::string narrow(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

// Windows variable names ignore case, so "Path" and "PATH" fall into one entry, and the block is
// emitted in case-insensitive order.
struct CaseInsensitiveLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};

// Builds the CREATE_UNICODE_ENVIRONMENT block as "name=value\0" entries followed by one extra \0.
// It starts from the runner's own environment.
std::wstring environmentBlock(const RunOptions& options, const std::wstring& temp) {
  std::map<std::wstring, std::wstring, CaseInsensitiveLess> env;
  std::vector<std::wstring> driveEntries;  // "=C:=..." entries keep their place up front
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      std::wstring entry = p;
      // The search starts at 1 so that the leading '=' of a drive entry such as "=C:=C:\dir" is
      // not taken as the separator.
      size_t eq = entry.find(L'=', 1);
      if (entry[0] == L'=') {
        driveEntries.push_back(entry);
      } else if (eq != std::wstring::npos) {
        env[entry.substr(0, eq)] = entry.substr(eq + 1);
      }
    }
    FreeEnvironmentStringsW(block);
  }
  // The launcher under test must not inherit the test runner's own switches.
  env.erase(L"WENDLE_LOG");
  env.erase(L"STRANDIX_LOG");
  if (options.log) env[L"WENDLE_LOG"] = L"yes";
  if (options.ownTemp) {
    env[L"TMP"] = temp;
    env[L"TEMP"] = temp;
  }
  // Applied last, so these entries override the log and temp settings above. A value sets the
  // variable and nullopt removes it.
  for (const auto& [name, value] : options.env) {
    if (value) env[name] = *value;
    else env.erase(name);
  }
  std::wstring out;
  for (const auto& e : driveEntries) out += e + L'\0';
  for (const auto& [k, v] : env) out += k + L"=" + v + L'\0';
  out += L'\0';
  return out;
}

// Inheritable so the child can use it as a standard handle. CREATE_ALWAYS empties whatever an
// earlier run left behind.
HANDLE inheritableFile(const std::wstring& path) {
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Picks the match with the latest write time; with >= a tie goes to the one enumerated later.
// Returns empty when no log exists.
std::wstring findLog(const std::wstring& dir) {
  std::wstring best;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((dir + L"\\sdx_nlog_*.log").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return best;
  FILETIME newest{};
  do {
    if (CompareFileTime(&data.ftLastWriteTime, &newest) >= 0) {
      newest = data.ftLastWriteTime;
      best = dir + L"\\" + data.cFileName;
    }
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return best;
}

// Atomic so that Scenarios created concurrently in one process get distinct directory names.
std::atomic<int> scenarioCounter{0};

}  // namespace

std::wstring fromUtf8(const std::string& bytes) { return widen(bytes.c_str()); }

// A Linux path of the build tree as Wine sees it (drive Z: is the root).
std::wstring hostPath(const std::string& linuxPath) {
  // Only absolute paths are changed. For example, "/build/x.exe" becomes "Z:\build\x.exe".
  std::wstring p = fromUtf8(linuxPath);
  if (!p.empty() && p[0] == L'/') {
    std::replace(p.begin(), p.end(), L'/', L'\\');
    p = L"Z:" + p;
  }
  return p;
}


std::string toUtf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Returns true only when the file opened and every byte was written.
bool writeFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(h);
  return ok && done == bytes.size();
}

// The wide share flags allow reading a file another process still holds open. A file that is
// missing or cannot be opened yields an empty string, the same as an empty file.
std::string readFileBytes(const std::wstring& path) {
  std::string out;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  CloseHandle(h);
  return out;
}

bool pathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> listDir(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring n = data.cFileName;
    if (n != L"." && n != L"..") names.push_back(n);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

// Depth first, with every failure ignored. Attributes are reset first so that read-only files can
// be deleted.
void removeTree(const std::wstring& dir) {
  for (const std::wstring& n : listDir(dir)) {
    std::wstring p = dir + L"\\" + n;
    DWORD attr = GetFileAttributesW(p.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
      // A link, never entered: what it points to is not the test's.
      if (!RemoveDirectoryW(p.c_str())) DeleteFileW(p.c_str());
    } else if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) {
      removeTree(p);
    } else {
      SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(p.c_str());
    }
  }
  RemoveDirectoryW(dir.c_str());
}

// Splits on '\n' and drops a trailing '\r'. "a\r\nb\n" gives {"a", "b"}: after "b", start reaches
// 5, the size, and the final empty piece is not kept. Empty lines in the middle are kept.
std::vector<std::wstring> RunResult::logLines() const {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start <= log.size()) {
    size_t end = log.find(L'\n', start);
    std::wstring line = log.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (end == std::wstring::npos) {
      if (!line.empty()) lines.push_back(line);
      break;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool RunResult::logHasLine(const std::wstring& text) const {
  for (const auto& l : logLines())
    if (l == text) return true;
  return false;
}

bool RunResult::logContains(const std::wstring& text) const { return log.find(text) != std::wstring::npos; }

std::wstring stubPath() { return hostPath(WENDLE_STUB); }

// Replaces the value of the first setting with this key, or appends a new one, so the order of
// existing settings is kept.
void setSetting(payload::Payload& payload, int32_t key, const std::string& value) {
  for (auto& kv : payload.settings)
    if (kv.first == key) {
      kv.second = value;
      return;
    }
  payload.settings.emplace_back(key, value);
}

payload::Payload basePayload() {
  payload::Payload p;
  p.settings = {{keys::kServiceName, "WendleTest"}};
  p.messages = {
      {keys::kMsgErrorCaption, u"Test Application Error"},
      {keys::kMsgFatalError, u"The launcher failed with error {0}."},
      {keys::kMsgNoTempDir, u"No usable temporary directory."},
      {keys::kMsgNoJvm, u"No suitable Java runtime ({0})."},
  };
  return p;
}

// The path from GetTempPathW ends in a backslash, so the name is appended directly. The loop moves
// on to the next counter value until CreateDirectoryW succeeds, which skips directories left by an
// earlier run with the same process id.
Scenario::Scenario() {
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH, base);
  std::wstring root = std::wstring(base, n) + L"wendle-scenarios";
  CreateDirectoryW(root.c_str(), nullptr);
  for (;;) {
    dir_ = root + L"\\s" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(scenarioCounter++);
    if (CreateDirectoryW(dir_.c_str(), nullptr)) break;
  }
  // The directory that run hands to the launcher as TMP and TEMP when ownTemp is set, and where it
  // looks for the log.
  CreateDirectoryW(tempDir().c_str(), nullptr);
}

Scenario::~Scenario() { removeTree(dir_); }

// Returns an empty path on failure; the builder's error text is dropped.
std::wstring Scenario::buildLauncher(const payload::Payload& payload, const std::wstring& name) {
  std::wstring out = path(name);
  std::string error;
  if (!payload::buildLauncher(narrow(stubPath()), payload, narrow(out), error)) return std::wstring();
  return out;
}

// Cuts the stub image at its payload offset and appends the given bytes, so the test decides the
// payload bytes exactly. Returns an empty path if the stub cannot be read or has no offset.
std::wstring Scenario::writeLauncherBytes(const std::string& appended, const std::wstring& name) {
  std::string image = readFileBytes(stubPath());
  uint64_t offset = 0;
  if (image.empty() || !payload::payloadOffset(image, offset)) return std::wstring();
  image.resize(offset);
  std::wstring out = path(name);
  return writeFileBytes(out, image + appended) ? out : std::wstring();
}

RunResult Scenario::run(const std::wstring& exe, const std::wstring& arguments, const RunOptions& options) {
  RunResult result;
  std::wstring outPath = path(L"stdout.txt"), errPath = path(L"stderr.txt");
  HANDLE out = inheritableFile(outPath);
  HANDLE err = inheritableFile(errPath);
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  // With no input given, standard input is the NUL device, so the child reads end of file at once.
  std::wstring inPath = L"NUL";
  if (options.input) {
    // A file of its own for every run: Wine may still hold the previous one.
    static int inputs = 0;
    inPath = path(L"stdin" + std::to_wstring(++inputs) + L".txt");
    if (!writeFileBytes(inPath, *options.input)) {
      // 0xFFFFFFFF marks a failure of the harness rather than an exit code of the child.
      result.exitCode = 0xFFFFFFFFu;
      result.err = "standard input not written";
      return result;
    }
  }
  HANDLE in = CreateFileW(inPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  std::wstring env = environmentBlock(options, tempDir());
  std::wstring cwd = options.workingDirectory.empty() ? dir_ : options.workingDirectory;
  BOOL ok = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                           CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, env.data(), cwd.c_str(), &si, &pi);
  // Read at once, before the CloseHandle calls below can overwrite the last error.
  DWORD createError = GetLastError();
  // The child holds its own inherited copies. Closing the parent's copies leaves the output files
  // to be read back once the child has exited.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!ok) {
    result.exitCode = 0xFFFFFFFFu;
    result.err = "CreateProcessW failed: " + std::to_string(createError);
    return result;
  }
  // On timeout the child is killed with exit code 0xDEAD, which then becomes the reported exit
  // code. Up to 5 s is allowed for the termination to complete.
  if (WaitForSingleObject(pi.hProcess, options.timeoutMs) == WAIT_TIMEOUT) {
    result.timedOut = true;
    TerminateProcess(pi.hProcess, 0xDEAD);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  result.exitCode = code;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  result.out = readFileBytes(outPath);
  result.err = readFileBytes(errPath);
  result.logPath = findLog(tempDir());
  if (!result.logPath.empty()) {
    std::string bytes = readFileBytes(result.logPath);
    // Drops a UTF-8 byte order mark so that the first log line compares equal.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    result.log = fromUtf8(bytes);
    // The launcher's formatter marks a conversion it does not know: a log line with one is a fault.
    EXPECT_EQ(result.log.find(L"[unknown format "), std::wstring::npos) << toUtf8(result.log);
  }
  return result;
}

}  // namespace wendle::test

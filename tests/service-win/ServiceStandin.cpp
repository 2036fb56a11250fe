// Makes the stand-in jvm.dll usable as a service's runtime. A service's
// environment is the one Wine's Service Control Manager read when its session
// began, so the stand-in cannot be driven by variables set by the test: this
// part reads "standin.txt" beside the library when it is loaded and sets the
// stand-in's variables from it, with the record file beside the library too.
// Lines of standin.txt:
//   jvm=<words>        the stand-in's behaviour words (WENDLE_STANDIN_JVM)
//   output=<bytes>     writes that many bytes to standard output at load
//   sleep=<ms>         records "sleeping <ms>" and waits that long at load,
//                      so the application reads its input late
//   read-after-main    at unload, reads standard input to its end and records
//                      "after main <n> bytes" and "after main end of input"
//   grandchild         at load, records "process <pid>" of this process, starts
//                      sleeper.exe from beside the library (a process of the
//                      application's own) and records "grandchild <pid>"
#include <windows.h>

#include <cstdlib>
#include <string>

#include "Record.h"

namespace {

std::wstring ownDirectory() {
  static const int anchor = 0;
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&anchor), &self);
  wchar_t path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(self, path, MAX_PATH * 4);
  std::wstring dir(path, n);
  return dir.substr(0, dir.find_last_of(L'\\'));
}

std::string readAll(const std::wstring& path) {
  std::string out;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

struct ServiceStandin {
  bool readAfterMain = false;

  ServiceStandin() {
    std::wstring dir = ownDirectory();
    SetEnvironmentVariableW(L"WENDLE_STANDIN_JVM_RECORD", (dir + L"\\standin-record.txt").c_str());
    std::string config = readAll(dir + L"\\standin.txt");
    size_t start = 0;
    while (start < config.size()) {
      size_t end = config.find('\n', start);
      if (end == std::string::npos) end = config.size();
      std::string line = config.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      start = end + 1;
      if (line.rfind("jvm=", 0) == 0) {
        SetEnvironmentVariableA("WENDLE_STANDIN_JVM", line.substr(4).c_str());
      } else if (line.rfind("output=", 0) == 0) {
        writeOutput(std::strtoull(line.c_str() + 7, nullptr, 10));
      } else if (line.rfind("sleep=", 0) == 0) {
        standin::record("sleeping " + line.substr(6));
        Sleep(static_cast<DWORD>(std::strtoul(line.c_str() + 6, nullptr, 10)));
      } else if (line == "read-after-main") {
        readAfterMain = true;
      } else if (line == "grandchild") {
        startGrandchild(dir + L"\\sleeper.exe");
      }
    }
  }

  static void startGrandchild(std::wstring exe) {
    standin::record("process " + std::to_string(GetCurrentProcessId()));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring line = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &process)) {
      standin::record("grandchild not started " + std::to_string(GetLastError()));
      return;
    }
    standin::record("grandchild " + std::to_string(process.dwProcessId));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }

  static void writeOutput(unsigned long long total) {
    std::string chunk(64 * 1024, 'o');
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    unsigned long long done = 0;
    while (done < total) {
      DWORD n = static_cast<DWORD>(total - done < chunk.size() ? total - done : chunk.size());
      DWORD written = 0;
      if (!WriteFile(out, chunk.data(), n, &written, nullptr) || written == 0) break;
      done += written;
    }
    standin::record("output written " + std::to_string(done));
  }

  ~ServiceStandin() {
    if (!readAfterMain) return;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char buf[256];
    DWORD got = 0;
    unsigned long total = 0;
    while (ReadFile(in, buf, sizeof buf, &got, nullptr) && got > 0) total += got;
    DWORD err = GetLastError();
    standin::record("after main " + std::to_string(total) + " bytes");
    if (err == ERROR_BROKEN_PIPE) standin::record("after main end of input");
  }
};

ServiceStandin serviceStandin;

}  // namespace

// Starts a launcher whose location list names one stand-in runtime, to the
// point where JNI_CreateJavaVM is resolved, and an empty executable, each with
// CreateProcessW and a wait; rounds alternate cold (the version cache entry
// removed, so java.exe runs) and warm (the entry in place). Prints the median
// of each, the ratios to the empty executable, and how often java.exe ran
// during the warm launches (the goal is 0).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ConfigKeys.h"
#include "payload/PayloadWriter.h"

namespace {

constexpr int kRounds = 15;

std::string hostPath(const char* linuxPath) {
  std::string p = linuxPath;
  if (!p.empty() && p[0] == '/') {
    std::replace(p.begin(), p.end(), '/', '\\');
    p = "Z:" + p;
  }
  return p;
}

bool copyFresh(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE);
}

int lines(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  int n = 0;
  for (int c; (c = std::fgetc(f)) != EOF;) n += c == '\n';
  std::fclose(f);
  return n;
}

double seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

// Seconds from CreateProcessW to the end of the process; negative on failure.
double timeRun(const std::string& exe, DWORD* exitCode) {
  std::wstring commandLine = L"\"" + std::wstring(exe.begin(), exe.end()) + L"\" /run";
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  QueryPerformanceCounter(&end);
  GetExitCodeProcess(pi.hProcess, exitCode);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return seconds(start, end);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  char tmp[MAX_PATH + 1];
  DWORD len = GetTempPathA(MAX_PATH + 1, tmp);
  std::string dir = std::string(tmp, len) + "wendle-bench-discovery";
  std::string runtime = dir + "\\jre";
  for (const std::string& d : {dir, runtime, runtime + "\\bin", runtime + "\\bin\\server"})
    CreateDirectoryA(d.c_str(), nullptr);
  std::string javaExe = runtime + "\\bin\\java.exe";
  if (!copyFresh(hostPath(WENDLE_STANDIN_JAVA), javaExe) ||
      !copyFresh(hostPath(WENDLE_STANDIN_JVM_DLL), runtime + "\\bin\\server\\jvm.dll") ||
      !copyFresh(hostPath(WENDLE_EMPTY_EXE), dir + "\\empty.exe")) {
    std::fprintf(stderr, "cannot lay out %s\n", dir.c_str());
    return 1;
  }
  DeleteFileA((runtime + "\\bin\\java.cfg").c_str());  // default version line, exit 0, no delay

  wendle::payload::Payload p;
  p.settings = {{wendle::keys::kServiceName, "BenchDiscovery"},
                {wendle::keys::kJvmLocations, "A" + runtime},
                {wendle::keys::kMainClass, "bench.Main"}};
  p.messages = {{wendle::keys::kMsgJvmLibraryMissing, u"no jvm.dll"}};
  std::string launcher = dir + "\\bench.exe", error;
  if (!wendle::payload::buildLauncher(hostPath(WENDLE_STUB), p, launcher, error)) {
    std::fprintf(stderr, "cannot build the launcher: %s\n", error.c_str());
    return 1;
  }
  // The stand-in jvm.dll refuses to create a VM: the launch ends right after
  // JNI_CreateJavaVM was resolved and called.
  SetEnvironmentVariableA("WENDLE_STANDIN_JVM", "fail-create");
  SetEnvironmentVariableA("WENDLE_LOG", nullptr);
  SetEnvironmentVariableA("STRANDIX_LOG", nullptr);

  // The cache key of the canonical (lower-case) path.
  std::string key = "SOFTWARE\\brackwater\\wendle\\jvms\\" + javaExe;
  CharLowerA(key.data() + 32);
  std::replace(key.begin() + 32, key.end(), '\\', '/');

  std::vector<double> empty, cold, warm;
  int warmRuns = 0;
  DWORD code = 0;
  timeRun(dir + "\\empty.exe", &code);  // first starts pay for loading Wine's own libraries
  timeRun(launcher, &code);
  for (int round = 0; round < kRounds; ++round) {
    empty.push_back(timeRun(dir + "\\empty.exe", &code));
    RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    int before = lines(runtime + "\\bin\\runs.txt");
    cold.push_back(timeRun(launcher, &code));
    if (lines(runtime + "\\bin\\runs.txt") != before + 1) std::fprintf(stderr, "cold launch did not run java.exe\n");
    before = lines(runtime + "\\bin\\runs.txt");
    warm.push_back(timeRun(launcher, &code));
    warmRuns += lines(runtime + "\\bin\\runs.txt") - before;
  }
  double e = median(empty), c = median(cold), w = median(warm);
  std::printf("runtime search, %d rounds (median of each)\n", kRounds);
  std::printf("  empty executable:       %8.1f ms\n", e * 1000);
  std::printf("  launch, cold cache:     %8.1f ms  (%.2f x empty)\n", c * 1000, c / e);
  std::printf("  launch, warm cache:     %8.1f ms  (%.2f x empty)\n", w * 1000, w / e);
  std::printf("  java.exe runs on warm launches: %d\n", warmRuns);
  return 0;
}

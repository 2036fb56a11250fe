// Starts a launcher with /run whose Java runtime is a stand-in (its main ends
// the process at once, so the process end marks the call of main), and an
// empty executable, each with CreateProcessW and a wait. The version cache is
// warmed by a first run. Prints the medians and their ratio. The launcher's
// payload is the example's shape: two embedded archives, a settings option
// line, class path entries and a .vmoptions file beside it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "payload/ConfigKeys.h"
#include "payload/PayloadWriter.h"

namespace {

constexpr int kRounds = 21;

std::string hostPath(const char* linuxPath) {
  std::string p = linuxPath;
  if (!p.empty() && p[0] == '/') {
    std::replace(p.begin(), p.end(), '/', '\\');
    p = "Z:" + p;
  }
  return p;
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
  std::string dir = std::string(tmp, len) + "wendle-bench-launch";
  std::string runtime = dir + "\\jre";
  for (const std::string& d : {dir, runtime, runtime + "\\bin", runtime + "\\bin\\server"})
    CreateDirectoryA(d.c_str(), nullptr);
  if (!CopyFileA(hostPath(WENDLE_STANDIN_JAVA).c_str(), (runtime + "\\bin\\java.exe").c_str(), FALSE) ||
      !CopyFileA(hostPath(WENDLE_STANDIN_JVM_DLL).c_str(), (runtime + "\\bin\\server\\jvm.dll").c_str(), FALSE) ||
      !CopyFileA(hostPath(WENDLE_EMPTY_EXE).c_str(), (dir + "\\empty.exe").c_str(), FALSE)) {
    std::fprintf(stderr, "cannot lay out %s\n", dir.c_str());
    return 1;
  }
  DeleteFileA((runtime + "\\bin\\java.cfg").c_str());

  wendle::payload::Payload p;
  p.settings = {{wendle::keys::kServiceName, "BenchLaunch"},
                {wendle::keys::kJvmLocations, "A" + runtime},
                {wendle::keys::kMainClass, "com.example.hello.Hello"},
                {wendle::keys::kProgramArguments, "world"},
                {wendle::keys::kVmOptions, "-Xmx64m"},
                {wendle::keys::kClassPath, "A0lib\\a.jar;S0plugins"}};
  p.files = {{"hello.jar", std::string(1294, 'h')}, {"wendle-runtime.jar", std::string(11335, 'r')}};
  p.addFileSettings(wendle::keys::kEmbeddedFileCount, wendle::keys::kEmbeddedFileNames);
  std::string launcher = dir + "\\bench.exe", error;
  if (!wendle::payload::buildLauncher(hostPath(WENDLE_STUB), p, launcher, error)) {
    std::fprintf(stderr, "cannot build the launcher: %s\n", error.c_str());
    return 1;
  }
  if (FILE* f = std::fopen((dir + "\\bench.vmoptions").c_str(), "wb")) {
    std::fputs("# administrator's options\n-Dapp.mode=service\n", f);
    std::fclose(f);
  }
  SetEnvironmentVariableA("WENDLE_STANDIN_JVM", "exit-in-main");
  SetEnvironmentVariableA("WENDLE_STANDIN_JVM_RECORD", nullptr);
  SetEnvironmentVariableA("WENDLE_LOG", nullptr);
  SetEnvironmentVariableA("STRANDIX_LOG", nullptr);

  DWORD code = 0;
  timeRun(dir + "\\empty.exe", &code);  // first starts pay for loading Wine's own libraries
  timeRun(launcher, &code);             // and this one fills the version cache
  std::vector<double> empty, launch;
  for (int round = 0; round < kRounds; ++round) {
    empty.push_back(timeRun(dir + "\\empty.exe", &code));
    launch.push_back(timeRun(launcher, &code));
    if (code != 0) std::fprintf(stderr, "launch ended with %lu, not in main\n", code);
  }
  double e = median(empty), l = median(launch);
  std::printf("empty executable:          %.1f ms (median of %d)\n", e * 1000, kRounds);
  std::printf("/run to main, warm cache:  %.1f ms (median of %d)\n", l * 1000, kRounds);
  std::printf("ratio:                     %.2f\n", l / e);
  return 0;
}

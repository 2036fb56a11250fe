// Launch time of a launcher against an empty Windows program, both started
// with CreateProcessW from this process: from just before CreateProcessW to the
// moment the launcher calls the runtime's JNI_CreateJavaVM (the empty program:
// to its main). The runtime is a stand-in (jre\bin\java.exe answers -version,
// jre\bin\server\jvm.dll marks the moment and ends the process).
//
// Rounds alternate the series, so that all see the same state of the machine:
//   empty        the empty program
//   warm         the launcher, version cache filled, logging off
//   cold         the launcher, version cache emptied first (java.exe -version runs)
//   warm+log     as warm with WENDLE_LOG=yes
// Each series prints its median; a launcher that ends before handing over
// (no runtime search built yet, or a failure) is timed to its exit instead,
// and the line says so.
//
// Usage: bench_launch STUB EMPTY JRE_DIR [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <utility>
#include <string>
#include <vector>

#include "Runs.h"
#include "base/ConfigKeys.h"
#include "payload/PayloadWriter.h"

using namespace wendle;
using namespace bench;

// Twenty extraction directories that starts of other executables left, each
// with a file and its marker naming that executable: a start's sweep reads
// every marker and removes none of them.
static void plantForeignLeftovers(const std::wstring& temp) {
  for (int i = 0; i < 20; ++i) {
    wchar_t name[32];
    std::swprintf(name, 32, L"wdl%X.tmp", 0xF000 + i);
    const std::wstring marker = temp + L"\\" + name, dir = marker + L"_dir1700000000";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::string owner = "c:\\other\\app" + std::to_string(i) + ".exe";
    for (const auto& [path, text] :
         {std::pair<std::wstring, std::string>{marker, owner}, {dir + L"\\hello.jar", "jar"}}) {
      if (FILE* f = _wfopen(path.c_str(), L"wb")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
      }
    }
  }
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_launch STUB EMPTY JRE_DIR [ROUNDS]\n");
    return 2;
  }
  const std::wstring stub = fullPath(argv[1]), empty = fullPath(argv[2]), jre = fullPath(argv[3]);
  // 0 rounds: only prepare the launcher and its folder, and leave them for a
  // trace of single runs (the folder's path is printed).
  const int rounds = argc > 4 ? std::max(0, _wtoi(argv[4])) : 15;

  wchar_t tmp[MAX_PATH + 1];
  DWORD len = GetTempPathW(MAX_PATH + 1, tmp);
  const std::wstring dir = std::wstring(tmp, len) + L"wendle-bench-launch";
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring stampFile = dir + L"\\stamp.bin";
  const std::wstring runTemp = dir + L"\\tmp";
  CreateDirectoryW(runTemp.c_str(), nullptr);
  const std::wstring app = dir + L"\\app.exe";

  payload::Payload p;
  p.settings = {{keys::kServiceName, "WendleBench"},
                {keys::kJvmLocations, "A" + narrow(jre)},
                {keys::kMainClass, "com.example.hello.Hello"},
                {keys::kProgramArguments, "world"},
                {keys::kVmOptions, "-Xmx64m"},
                {keys::kClassPath, "A0lib\\a.jar;S0plugins"}};
  p.messages = {{keys::kMsgErrorCaption, u"Benchmark"},
                {keys::kMsgFatalError, u"The launcher failed with error {0}."},
                {keys::kMsgNoJvm, u"No suitable Java runtime ({0})."}};
  p.files = {{"hello.jar", std::string(1294, 'h')}, {"wendle-runtime.jar", std::string(11335, 'r')}};
  p.addFileSettings(keys::kEmbeddedFileCount, keys::kEmbeddedFileNames);
  std::string error;
  if (!payload::buildLauncher(narrow(stub), p, narrow(app), error)) {
    std::fprintf(stderr, "cannot build the launcher: %s\n", error.c_str());
    return 1;
  }
  if (FILE* f = _wfopen((dir + L"\\app.vmoptions").c_str(), L"wb")) {
    std::fputs("# administrator's options\n-Dapp.mode=service\n", f);
    std::fclose(f);
  }

  // Runs see only what the benchmark sets: its own temporary folder, no log
  // unless asked, the stamp file.
  SetEnvironmentVariableW(L"TMP", runTemp.c_str());
  SetEnvironmentVariableW(L"TEMP", runTemp.c_str());
  SetEnvironmentVariableW(L"WENDLE_LOG", nullptr);
  SetEnvironmentVariableW(L"STRANDIX_LOG", nullptr);
  SetEnvironmentVariableW(L"WENDLE_BENCH_STAMP", stampFile.c_str());

  plantForeignLeftovers(runTemp);
  if (rounds == 0) {
    std::printf("prepared %ls (TMP=%ls, WENDLE_BENCH_STAMP=%ls)\n", app.c_str(), runTemp.c_str(), stampFile.c_str());
    return 0;
  }
  Series empties{"empty program", {}}, warm{"launcher, warm cache", {}}, cold{"launcher, cold cache", {}},
      warmLog{"launcher, warm cache, log on", {}};
  // One launch fills the cache and warms the file cache for both programs.
  Sample s;
  if (!runOnce(app, L"/run", stampFile, s) || !runOnce(empty, L"", stampFile, s)) return 1;
  for (int r = 0; r < rounds; ++r) {
    if (!runOnce(empty, L"", stampFile, s)) return 1;
    empties.samples.push_back(s);
    if (!runOnce(app, L"/run", stampFile, s)) return 1;
    warm.samples.push_back(s);
    emptyVersionCache();
    if (!runOnce(app, L"/run", stampFile, s)) return 1;
    cold.samples.push_back(s);
    SetEnvironmentVariableW(L"WENDLE_LOG", L"yes");
    if (!runOnce(app, L"/run", stampFile, s)) return 1;
    SetEnvironmentVariableW(L"WENDLE_LOG", nullptr);
    warmLog.samples.push_back(s);
    emptyDir(runTemp);
    plantForeignLeftovers(runTemp);
  }
  emptyDir(dir);

  // Every sample in the order taken, when asked: the medians hide two modes.
  if (_wgetenv(L"WENDLE_BENCH_SAMPLES")) {
    for (const Series* x : {&empties, &warm, &cold, &warmLog}) {
      std::printf("%s:", x->name);
      for (const Sample& v : x->samples) std::printf(" %.0f", v.ms);
      std::printf("\n");
    }
  }
  const double base = empties.median();
  std::printf("median of %d alternating runs, from CreateProcessW to the runtime's JNI_CreateJavaVM\n", rounds);
  for (const Series* x : {&empties, &warm, &cold, &warmLog}) {
    const char* end = x == &empties ? "main" : x->allHandedOver() ? "JNI_CreateJavaVM" : "process end (no hand-over)";
    std::printf("%-30s %8.1f ms  x%.2f  (to %s, last exit code %lu; min %.1f, quartiles %.1f-%.1f)\n", x->name,
                x->median(), x->median() / base, end, x->samples.back().exitCode, x->quantile(0),
                x->quantile(0.25), x->quantile(0.75));
  }
  return 0;
}

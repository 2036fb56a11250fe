// Start-up with the runtime found through vendor registrations (location type
// V): three vendors registered, the two newest without a jvm.dll, so a start
// validates three runtimes before the third one's jvm.dll takes over. Rounds
// alternate the series:
//   empty      the empty program
//   warm       version cache filled, release files on
//   cold       version cache emptied first, release files on (settings key 3001)
//   cold-exec  version cache emptied first, release files off: java.exe -version runs
// Prints each series' median, its ratio to the empty program, and how often
// java.exe ran per start.
//
// Usage: bench_vendor STUB EMPTY JAVA_EXE JVM_DLL [ROUNDS]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runs.h"
#include "base/ConfigKeys.h"
#include "payload/PayloadWriter.h"

using namespace wendle;
using namespace bench;

namespace {

struct Runtime {
  HKEY hive;
  const char* key;  // the installer's key for this version
  const char* value;
  const char* folder;
  const char* version;
  // Only an entry with this set gets bin\server\jvm.dll copied in by layOut.
  bool withLibrary;
};

const Runtime kRuntimes[] = {
    {HKEY_LOCAL_MACHINE, "SOFTWARE\\Eclipse Adoptium\\JDK\\21.0.7.6\\hotspot\\MSI", "Path", "temurin-21", "21.0.7",
     false},
    {HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\JDK\\17.0.15.6\\hotspot\\MSI", "Path", "microsoft-17", "17.0.15", false},
    {HKEY_LOCAL_MACHINE, "SOFTWARE\\Semeru\\JDK\\11.0.27.6\\openj9\\MSI", "Path", "semeru-11", "11.0.27", true},
};
const char* const kRoots[] = {"SOFTWARE\\Eclipse Adoptium", "SOFTWARE\\Microsoft\\JDK", "SOFTWARE\\Semeru"};

// True only when the single WriteFile call wrote every byte.
bool writeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(h);
  return ok && done == bytes.size();
}

bool layOut(const std::wstring& dir, const Runtime& r, const std::wstring& java, const std::wstring& jvm) {
  // The folder name is widened char by char, which holds for the ASCII names in kRuntimes.
  std::wstring home = dir + L"\\" + std::wstring(r.folder, r.folder + std::strlen(r.folder));
  CreateDirectoryW(home.c_str(), nullptr);
  CreateDirectoryW((home + L"\\bin").c_str(), nullptr);
  if (!CopyFileW(java.c_str(), (home + L"\\bin\\java.exe").c_str(), FALSE)) return false;
  // The stand-in prints its first line from java.cfg and counts its runs in runs.txt.
  std::string line = std::string("openjdk version \"") + r.version + "\" 2025-04-15\n0\n0\n";
  // The release file uses CRLF line ends and repeats the version in both JAVA_RUNTIME_VERSION and
  // JAVA_VERSION.
  std::string release = std::string("IMPLEMENTOR=\"Bench\"\r\nJAVA_RUNTIME_VERSION=\"") + r.version +
                        "+6-LTS\"\r\nJAVA_VERSION=\"" + r.version + "\"\r\n";
  if (!writeFile(home + L"\\bin\\java.cfg", line) || !writeFile(home + L"\\release", release)) return false;
  if (r.withLibrary) {
    CreateDirectoryW((home + L"\\bin\\server").c_str(), nullptr);
    if (!CopyFileW(jvm.c_str(), (home + L"\\bin\\server\\jvm.dll").c_str(), FALSE)) return false;
  }
  std::string value = narrow(home) + "\\";  // as the installers write it
  HKEY key = nullptr;
  // KEY_WOW64_64KEY writes to the 64-bit registry view whatever this process's bitness; a failure
  // here, such as no write access to HKEY_LOCAL_MACHINE, makes main exit with 1.
  if (RegCreateKeyExA(r.hive, r.key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // The size counts the terminating NUL as REG_SZ expects.
  RegSetValueExA(key, r.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return true;
}

void unregister() {
  for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    for (const char* root : kRoots) RegDeleteTreeA(hive, root);
}

// java.exe runs of all three runtimes so far.
int javaRuns(const std::wstring& dir) {
  // A runtime whose runs.txt does not exist yet adds 0; each newline byte counts as one run.
  int n = 0;
  for (const Runtime& r : kRuntimes) {
    std::wstring runs = dir + L"\\" + std::wstring(r.folder, r.folder + std::strlen(r.folder)) + L"\\bin\\runs.txt";
    HANDLE h = CreateFileW(runs.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
      for (DWORD i = 0; i < got; ++i) n += buf[i] == '\n';
    CloseHandle(h);
  }
  return n;
}

// Both launchers use location type V and the same files and settings, so the release-file setting
// is the only difference between the two series.
bool buildApp(const std::wstring& stub, const std::wstring& app, bool releaseFile) {
  payload::Payload p;
  p.settings = {{keys::kServiceName, "WendleBench"}, {keys::kMainClass, "com.example.hello.Hello"},
                {keys::kJvmLocations, "V"},          {keys::kMinJavaVersion, "11"},
                {keys::kClassPath, "A0lib\\a.jar"}};
  if (releaseFile) p.settings.push_back({keys::kReleaseFile, "1"});
  p.messages = {{keys::kMsgErrorCaption, u"Benchmark"}, {keys::kMsgNoJvm, u"No suitable Java runtime ({0})."}};
  p.files = {{"hello.jar", std::string(1294, 'h')}, {"wendle-runtime.jar", std::string(11335, 'r')}};
  p.addFileSettings(keys::kEmbeddedFileCount, keys::kEmbeddedFileNames);
  std::string error;
  if (payload::buildLauncher(narrow(stub), p, narrow(app), error)) return true;
  std::fprintf(stderr, "cannot build the launcher: %s\n", error.c_str());
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bench_vendor STUB EMPTY JAVA_EXE JVM_DLL [ROUNDS]\n");
    return 2;
  }
  const std::wstring stub = fullPath(argv[1]), empty = fullPath(argv[2]), java = fullPath(argv[3]),
                     jvm = fullPath(argv[4]);
  // At least 1 round, so the runs-per-start division below never divides by zero.
  const int rounds = argc > 5 ? std::max(1, _wtoi(argv[5])) : 15;

  wchar_t tmp[MAX_PATH + 1];
  DWORD len = GetTempPathW(MAX_PATH + 1, tmp);
  const std::wstring dir = std::wstring(tmp, len) + L"wendle-bench-vendor";
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring stampFile = dir + L"\\stamp.bin", runTemp = dir + L"\\tmp";
  CreateDirectoryW(runTemp.c_str(), nullptr);
  const std::wstring appOn = dir + L"\\release-on.exe", appOff = dir + L"\\release-off.exe";
  unregister();
  for (const Runtime& r : kRuntimes) {
    if (!layOut(dir, r, java, jvm)) {
      std::fprintf(stderr, "cannot lay out %s\n", r.folder);
      return 1;
    }
  }
  if (!buildApp(stub, appOn, true) || !buildApp(stub, appOff, false)) return 1;

  SetEnvironmentVariableW(L"TMP", runTemp.c_str());
  SetEnvironmentVariableW(L"TEMP", runTemp.c_str());
  SetEnvironmentVariableW(L"WENDLE_LOG", nullptr);
  SetEnvironmentVariableW(L"STRANDIX_LOG", nullptr);
  SetEnvironmentVariableW(L"WENDLE_BENCH_STAMP", stampFile.c_str());

  Series empties{"empty program", {}}, warm{"warm cache", {}}, cold{"cold cache, release files", {}},
      coldExec{"cold cache, java.exe -version", {}};
  int coldRuns = 0, coldExecRuns = 0, warmRuns = 0;
  Sample s;
  // One unmeasured start of each fills the version cache and warms the file cache before the first
  // sample.
  if (!runOnce(appOn, L"/run", stampFile, s) || !runOnce(empty, L"", stampFile, s)) return 1;
  // Order per round: empty program, warm start relying on the cache earlier starts left, then a
  // cold start of each launcher.
  for (int r = 0; r < rounds; ++r) {
    if (!runOnce(empty, L"", stampFile, s)) return 1;
    empties.samples.push_back(s);
    int before = javaRuns(dir);
    if (!runOnce(appOn, L"/run", stampFile, s)) return 1;
    warm.samples.push_back(s);
    warmRuns += javaRuns(dir) - before;
    emptyVersionCache();
    before = javaRuns(dir);
    if (!runOnce(appOn, L"/run", stampFile, s)) return 1;
    cold.samples.push_back(s);
    coldRuns += javaRuns(dir) - before;
    // Emptied again so the release-off launcher also finds no cache entry.
    emptyVersionCache();
    before = javaRuns(dir);
    if (!runOnce(appOff, L"/run", stampFile, s)) return 1;
    coldExec.samples.push_back(s);
    coldExecRuns += javaRuns(dir) - before;
    // Clears what the starts left in their TMP before the next round.
    emptyDir(runTemp);
  }
  unregister();
  // Removes the runtime folders, launchers and stamp file; dir itself stays.
  emptyDir(dir);

  const double base = empties.median();
  std::printf("median of %d alternating runs, from CreateProcessW to the runtime's JNI_CreateJavaVM\n", rounds);
  struct Line {
    const Series* series;
    int runs;
  } lines[] = {{&empties, 0}, {&warm, warmRuns}, {&cold, coldRuns}, {&coldExec, coldExecRuns}};
  for (const Line& l : lines) {
    const char* end =
        l.series == &empties ? "main" : l.series->allHandedOver() ? "JNI_CreateJavaVM" : "process end (no hand-over)";
    // Runs per start is the total divided by rounds, e.g. 45 java.exe runs over 15 rounds prints
    // 3.0.
    std::printf("%-32s %8.1f ms  x%.2f  java.exe runs per start %.1f  (to %s; min %.1f, quartiles %.1f-%.1f)\n",
                l.series->name, l.series->median(), l.series->median() / base,
                static_cast<double>(l.runs) / rounds, end, l.series->quantile(0), l.series->quantile(0.25),
                l.series->quantile(0.75));
  }
  return 0;
}

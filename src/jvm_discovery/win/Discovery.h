// Room jvm_discovery (above payload; uses windows, never the reverse): finding
// a Java runtime (version rules and cache, location entries, registry and
// vendor sources, release files, packed runtimes) and loading its jvm.dll.
//
// The Java runtime search on Windows: the version cache, validation of a
// runtime, the registry sources, packed runtimes, loading jvm.dll and the
// search sequence behind LoadDLL. Everything runs on the main thread during
// startup, before any other launcher thread exists.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jvm_discovery/Refusal.h"
#include "jvm_discovery/SearchRules.h"
#include "jvm_discovery/VersionRules.h"

namespace wendle {

// --- The launch steps of this room, in the order the launch driver calls them
// Puts the configured native library directories in front of PATH.
void setNativeLibraryPath();
// Finds a Java runtime and loads its library; false after its messages were shown.
bool LoadDLL();

// --- Version cache (HKEY_CURRENT_USER "SOFTWARE\brackwater\wendle\jvms\<path with />")
// The registry key of a canonical java executable path; empty when the path
// cannot be converted character by character.
std::string versionCacheKey(const std::string& javaExe);
// A hit needs an 8-byte "LastWriteTime" equal to lastWrite and a readable
// "Version" that fits the 2000-character buffer and that isUsableCachedVersion
// accepts: every use of the cache takes exactly what this returns.
bool readVersionCache(const std::string& javaExe, uint64_t lastWrite, std::string& version);
// Writes the stamp, then the version (without terminator); failures are ignored.
void writeVersionCache(const std::string& javaExe, uint64_t lastWrite, const std::string& version);

// --- Validation of a runtime
constexpr size_t kVersionTextLimit = 2000;
// The versions validation learned for canonical java executables during one
// search, for the relative pass and for the refusal of a runtime whose jvm.dll
// does not load (a handful: a list, which costs the launcher less than a map).
// searchJvm owns one and hands it down; a call outside a search passes none.
struct FoundVersions {
  std::vector<JvmCandidate> list;
  void record(const std::string& javaExe, const std::string& version);
  const JvmCandidate* find(const std::string& javaExe) const;
};
constexpr DWORD kVersionRunLimitMs = 60000;
// The runtime's java executable: dir\jre\bin\java.exe, else dir\bin\java.exe.
// With the JDK requirement set, true only when dir\lib\tools.jar exists.
bool locateJavaExe(std::string& javaExe, const std::string& directory);
// Canonicalises javaExe in place, finds its version (cache first, else by
// running it) and tests it against the bounds; with the windowed launcher kind
// the path becomes ...\javaw.exe, which must exist. A version it learns is
// recorded in found (when given) under the canonical java executable.
bool checkJavaExe(std::string& javaExe, std::string& version, const VersionList& minimum, const VersionList& maximum,
                  bool allowBeta, FoundVersions* found = nullptr);
using CreateFileFunction = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
// Runs "<short path> -version" with standard error in a temporary file and reads
// the version from its first line. A run still going after limitMs is ended and
// nothing is cached; any other non-zero exit caches the failure mark. The
// temporary file never outlives the call. createFile opens the output file (a
// parameter so that tests can make it fail).
bool getVersionByExecution(const std::string& javaExe, uint64_t lastWrite, std::string& version,
                           DWORD limitMs = kVersionRunLimitMs, CreateFileFunction createFile = &CreateFileA);
// Waits for a child program (the version probe, unpack200) up to limitMs and
// returns its exit code: STILL_ACTIVE when it is still running, 1 (logged)
// when the code cannot be read.
DWORD waitForExitCode(HANDLE process, DWORD limitMs);
// With the release file on (settings key 3001 "1"): the version its runtime's
// release file states; false when the file is missing, too large or says none.
bool readReleaseFileVersion(const std::string& javaExe, std::string& version);
// Logs why a candidate was refused (Refusal.h); a bound refusal names the
// configured bound. The second form names the runtime directory of javaExe.
void logRefusal(const std::string& candidate, const std::string& version, Refusal reason);
void logRuntimeRefusal(const std::string& javaExe, const std::string& version, Refusal reason);
// A diagnosis of the search: while searchReport is set, every refused
// candidate (through logRefusal) and the chosen one (reportChosenRuntime) are
// handed to it, with the step that found them and how their version was obtained.
struct SearchCandidate {
  const char* source;
  const std::string& path;
  const std::string& version;
  const char* versionFrom;  // empty when the version is not known
  const std::string& refused;  // empty for a usable runtime
  bool chosen;
};
extern void (*searchReport)(const SearchCandidate& candidate);
extern const char* searchStep;     // set by searchJvm before each step
extern const char* versionOrigin;  // set by checkJavaExe when it learns a version
// The search's result, with why it cannot be used when its entry did not resolve.
void reportChosenRuntime(const std::string& javaExe, const std::string& version, bool resolved);
// The version known for a canonical java executable without running it: the
// cache's, else the one found holds for it; empty otherwise.
std::string knownVersionOf(const std::string& javaExe, const FoundVersions* found = nullptr);

// --- Registry sources
using EnumKeyFunction = LSTATUS(WINAPI*)(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPSTR, LPDWORD, PFILETIME);
// The names of a key's subkeys in index order. "More data" grows the buffers
// for the same index; the end or any other error ends the list. enumerate is
// the system call (a parameter so that tests can make it fail).
std::vector<std::string> subkeyNames(HKEY key, EnumKeyFunction enumerate = &RegEnumKeyExA);
bool readRegistryString(HKEY hive, const std::string& keyPath, const char* valueName, std::string& out,
                        DWORD bufferSize, REGSAM view = 0);
// Location type Y: JavaSoft keys and located runtimes, ranked.
bool findRegisteredJvm(std::string& javaExe, std::string& version, const VersionList& minimum,
                       const VersionList& maximum, FoundVersions* found = nullptr);
// Location type V: the runtimes current installers register (VendorRegistrations.h)
// whose version names pass the bounds leniently, highest version first; each
// refused one is logged.
std::vector<JvmCandidate> vendorCandidates(const VersionList& minimum, const VersionList& maximum);
// The names of an open key's subkeys, by index until there are no more.
std::vector<std::string> registrySubkeyNames(HKEY key);
// The "jre" folder of an earlier installation of this application under hive.
bool findPreviousInstallationJre(HKEY hive, std::string& javaExe, std::string& version, const VersionList& minimum,
                                 const VersionList& maximum, FoundVersions* found = nullptr);

// --- Packed runtimes
// Unpacks every lib\*.jar.pack and lib\ext\*.jar.pack whose jar is missing.
void prepareJre(const std::string& directory);

// --- Loading jvm.dll
// Tries the variants in the executable's bin directory, then in ..\jre\bin;
// a refusal names the version known for javaExe (knownVersionOf with found).
HMODULE loadJvmDll(const std::string& javaExe, const FoundVersions* found = nullptr);
// Resolves JNI_CreateJavaVM into createJavaVMEntry.
bool resolveCreateJavaVM(HMODULE library);

// --- The search
struct SearchResult {
  std::string javaExe;
  std::string version;
  std::string location;  // what the failure messages name
  JvmSource source = JvmSource::None;
  HMODULE library = nullptr;
};
SearchResult searchJvm();
// The sources of the search; found as for checkJavaExe.
bool checkLocation(std::string& javaExe, std::string& version, const std::string& directory, const VersionList& minimum,
                   const VersionList& maximum, bool skipValidation, FoundVersions* found = nullptr);
bool checkEnvironmentVariable(std::string& javaExe, std::string& version, const char* name, const VersionList& minimum,
                              const VersionList& maximum, FoundVersions* found = nullptr);
bool checkSearchPath(std::string& javaExe, std::string& version, const VersionList& minimum,
                     const VersionList& maximum, FoundVersions* found = nullptr);
// The first line of a file in the installation directory's .strandix folder.
bool readLocationFile(const wchar_t* relativeName, std::string& line);

}  // namespace wendle

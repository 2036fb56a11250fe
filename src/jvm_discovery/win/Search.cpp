// The search for one Java runtime: every source in a fixed order, the first
// runtime that validates and whose jvm.dll loads ends it. LoadDLL runs it once
// and tells the user when nothing fits.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/Log.h"
#include "base/win/BufferCall.h"
#include "base/Text.h"
#include "base/win/PathVariable.h"
#include "fs/Paths.h"
#include "jvm_discovery/win/Discovery.h"
#include "jvm_discovery/win/LibraryPlaces.h"
#include "payload/ConfigStore.h"
#include "windows/Expansion.h"

namespace wendle {
namespace {

constexpr int32_t kVersionBoundBuffer = 2000;

// The accepted candidate becomes the result, whether or not its library loads.
bool accept(SearchResult& result, const std::string& javaExe, const std::string& version, const std::string& location,
            JvmSource source, const FoundVersions& found) {
  result = SearchResult{javaExe, version, location, source, nullptr};
  result.library = loadJvmDll(result.javaExe, &found);
  return result.library != nullptr;
}

// A location file names a preferred or installer-chosen runtime directory.
bool tryLocationFile(SearchResult& result, const wchar_t* file, const wchar_t* hasLine, const wchar_t* usingLine,
                     const VersionList& minimum, const VersionList& maximum, FoundVersions& found) {
  std::string line;
  if (!readLocationFile(file, line)) return false;
  logMessage(hasLine, line.c_str());
  std::string javaExe, version;
  if (!checkLocation(javaExe, version, line, minimum, maximum, false, &found)) return false;
  logMessage("%s", usingLine);
  return accept(result, javaExe, version, line, JvmSource::Location, found);
}

// The messages for a search that ended without a usable runtime.
void showFailureMessages(const SearchResult& result) {
  for (const FailureMessage& message : failureMessages(result.source))
    showErrorMessage(message.key, message.withLocation ? result.location.c_str() : message.fixedArgument);
}

}  // namespace

bool readLocationFile(const wchar_t* relativeName, std::string& line) {
  // Narrow text in the file functions' code page, like every path setting.
  std::wstring directory;
  if (!fileApiToWide(getConfigString(keys::kInstallationDirectory, kTextBufferSize), directory)) {
    logError("installation directory not convertible from code page %u", fileApiCodePage());
    return false;
  }
  std::wstring path = getFullPathW(directory, false, true) + relativeName;
  FILE* file = _wfopen(path.c_str(), L"rt");
  if (file == nullptr) return false;
  std::vector<char> buffer(kTextBufferSize);
  bool read = std::fgets(buffer.data(), static_cast<int>(buffer.size()), file) != nullptr;
  std::fclose(file);
  if (!read) return false;
  line = buffer.data();
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return true;
}

bool checkLocation(std::string& javaExe, std::string& version, const std::string& directory, const VersionList& minimum,
                   const VersionList& maximum, bool skipValidation, FoundVersions* found) {
  std::string canonical = getFullPath(directory, false);
  prepareJre(canonical);
  bool located = locateJavaExe(javaExe, canonical);
  if (skipValidation) return true;
  return located && checkJavaExe(javaExe, version, minimum, maximum, true, found);
}

bool checkEnvironmentVariable(std::string& javaExe, std::string& version, const char* name, const VersionList& minimum,
                              const VersionList& maximum, FoundVersions* found) {
  std::string value;
  if (!callWithBuffer<char>(value, [name](char* b, DWORD n) { return GetEnvironmentVariableA(name, b, n); }))
    return false;
  // "/" is below 0x40, never the second byte of a double-byte character.
  for (char& c : value)
    if (c == '/') c = '\\';
  return locateJavaExe(javaExe, value) && checkJavaExe(javaExe, version, minimum, maximum, false, found);
}

bool checkSearchPath(std::string& javaExe, std::string& version, const VersionList& minimum,
                     const VersionList& maximum, FoundVersions* found) {
  std::string onPath;
  // The system's order less the current directory; PATH in the file
  // functions' code page, as SearchPathA reads it (unreadable: no PATH folders).
  std::optional<std::wstring> path = readPathVariable(nullptr);
  const std::string places = javaSearchPlaces(path ? toNarrow(*path, nullptr) : std::string());
  if (!callWithBuffer<char>(onPath, [&places](char* b, DWORD n) {
        return SearchPathA(places.c_str(), "java.exe", nullptr, n, b, nullptr);
      }))
    return false;
  javaExe = onPath;
  return checkJavaExe(javaExe, version, minimum, maximum, false, found);
}

SearchResult searchJvm() {
  logMessage("Searching for a JVM");
  SearchResult result;
  std::string locations = getConfigString(keys::kJvmLocations, kTextBufferSize);
  std::string minimumText = getConfigString(keys::kMinJavaVersion, kVersionBoundBuffer);
  std::string maximumText = getConfigString(keys::kMaxJavaVersion, kVersionBoundBuffer);
  logMessage("MinVersion: %S, MaxVersion: %S", minimumText.c_str(), maximumText.c_str());
  VersionList minimum = parseVersion(minimumText);
  VersionList maximum = parseVersion(maximumText);
  // What validation learns travels to the relative pass and to the refusals.
  FoundVersions found;

  searchStep = "preferred location file";
  if (tryLocationFile(result, L"\\.strandix\\pref_jre.cfg", L"Has preferred location %S", L"Using preferred location",
                      minimum, maximum, found))
    return result;

  // Each pass works on its own split of the list.
  for (const LocationEntry& entry : splitLocationList(locations)) {
    std::string text = entry.text;
    expandVariablesNarrow(text);
    logMessage("Testing location %S (type %c)", text.c_str(),
               static_cast<int>(static_cast<unsigned char>(entry.type)));
    std::string javaExe, version;
    bool accepted = false;
    std::string location = text;
    JvmSource source = JvmSource::None;
    switch (entry.type) {
      case 'A':
      case 'B':
      case 'R':
        searchStep = "location entry";
        accepted = checkLocation(javaExe, version, text, minimum, maximum, false, &found);
        source = JvmSource::Location;
        break;
      case 'E':
        searchStep = "environment variable";
        accepted = checkEnvironmentVariable(javaExe, version, text.c_str(), minimum, maximum, &found);
        source = JvmSource::EnvironmentVariable;
        break;
      case 'S':
        searchStep = "PATH search";
        accepted = checkSearchPath(javaExe, version, minimum, maximum, &found);
        source = JvmSource::PathSearch;
        break;
      case 'Y':
        searchStep = "registry";
        accepted = findRegisteredJvm(javaExe, version, minimum, maximum, &found);
        location = result.location;  // the registry names no location of its own
        source = JvmSource::Registry;
        break;
      case 'V':
        searchStep = "vendor registry";
        // The first registered runtime that validates and whose jvm.dll loads.
        for (const JvmCandidate& candidate : vendorCandidates(minimum, maximum)) {
          javaExe = candidate.javaExe;
          if (checkJavaExe(javaExe, version, minimum, maximum, false, &found) &&
              accept(result, javaExe, version, result.location, JvmSource::Registry, found))
            return result;
        }
        continue;
      default:
        continue;
    }
    if (accepted && accept(result, javaExe, version, location, source, found)) return result;
  }

  searchStep = "installer location file";
  if (tryLocationFile(result, L"\\.strandix\\inst_jre.cfg", L"Has installer location %S", L"Using installer location",
                      minimum, maximum, found))
    return result;

  // The relative pass runs nothing: a runtime shipped beside the application is
  // taken if its java executable exists, with the version already known for it.
  for (const LocationEntry& entry : splitLocationList(locations)) {
    if (!isTriedInRelativePass(entry)) continue;
    searchStep = "relative location";
    logMessage("Testing relative location %S", entry.text.c_str());
    std::string javaExe, version;
    checkLocation(javaExe, version, entry.text, minimum, maximum, true);
    if (!fileExists(javaExe)) continue;
    logMessage("%S exists", javaExe.c_str());
    // Versions are known under the canonical path: "jre\" gives "jre\\bin\java.exe" here.
    versionOrigin = "cache";
    version = knownVersionOf(getFullPath(javaExe, false), &found);
    if (accept(result, javaExe, version, entry.text, JvmSource::Location, found)) return result;
  }

  struct Hive {
    HKEY hive;
    const wchar_t* line;
  } hives[] = {{HKEY_CURRENT_USER, L"found JRE from previous installation (user) %S"},
               {HKEY_LOCAL_MACHINE, L"found JRE from previous installation (machine) %S"}};
  searchStep = "previous installation";
  for (const Hive& h : hives) {
    std::string javaExe, version;
    if (!findPreviousInstallationJre(h.hive, javaExe, version, minimum, maximum, &found)) continue;
    logMessage(h.line, javaExe.c_str());
    if (accept(result, javaExe, version, result.location, JvmSource::Registry, found)) return result;
  }

  logMessage("Search sequence finished");

  for (const char* name : {"WENDLE_JAVA_HOME", "STRANDIX_JAVA_HOME"}) {
    searchStep = name;
    std::string javaExe, version;
    if (!checkEnvironmentVariable(javaExe, version, name, minimum, maximum, &found)) continue;
    if (accept(result, javaExe, version, name, JvmSource::EnvironmentVariable, found)) return result;
  }
  return result;
}

bool LoadDLL() {
  logMessage("LoadDLL (%d, %S, %d)", 1, "(null)", 0);
  SearchResult result = searchJvm();
  if (result.source == JvmSource::None) {
    logError("No JVM found");
    showFailureMessages(result);
    return false;
  }
  recordSelectedJvm(result.javaExe, result.version);
  logMessage("selected JVM %S, version %S", result.javaExe.c_str(), result.version.c_str());
  if (result.library == nullptr) logError("Could not get DLL-Handle.");
  bool resolved = resolveCreateJavaVM(result.library);
  if (!resolved) logError("Could not load functions");
  if (result.library != nullptr && !resolved)
    logRuntimeRefusal(result.javaExe, result.version, Refusal::NoCreateJavaVM);
  if (result.library != nullptr) reportChosenRuntime(result.javaExe, result.version, resolved);
  if (result.library != nullptr && resolved) {
    logMessage("Loading of JVM-DLL successful");
    return true;
  }
  showFailureMessages(result);
  return false;
}

}  // namespace wendle

// Runtimes named by the registry: the JavaSoft keys their installers write,
// the runtimes other launchers of the family located, and the runtimes of
// earlier installations of this application.
#include <windows.h>

#include <cstring>
#include <vector>

#include "base/ConfigKeys.h"
#include "base/Log.h"
#include "base/win/Handles.h"
#include "base/Text.h"
#include "jvm_discovery/win/Discovery.h"
#include "payload/ConfigStore.h"

namespace wendle {
namespace {

constexpr const char* kJreKey = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
constexpr const char* kJdkKey = "SOFTWARE\\JavaSoft\\Java Development Kit";
constexpr const char* kLocatedKey = "SOFTWARE\\brackwater\\wendle\\locatedjvms\\";
constexpr const char* kInstallationsKey = "SOFTWARE\\brackwater\\strandix\\installations";
// Buffer size for a CurrentVersion value; queryString cuts a value that fills it to 99 characters.
constexpr DWORD kCurrentVersionBuffer = 100;

// Queries a value of an open key, whatever its type; the text is terminated
// within the buffer.
LSTATUS queryString(HKEY key, const char* valueName, std::string& out, DWORD bufferSize) {
  std::vector<char> buffer(bufferSize);
  DWORD size = bufferSize;
  // No type is requested, so a DWORD or binary value comes back as raw bytes. A value longer than
  // the buffer gives ERROR_MORE_DATA, which is returned as a failure rather than truncated.
  LSTATUS status = RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size);
  if (status != ERROR_SUCCESS) return status;
  if (size >= bufferSize) size = bufferSize - 1;  // no room for a terminator: the last byte gives way
  // Example: with a buffer of 100, a 100-byte value that lacks its own zero loses its hundredth
  // byte to the terminator.
  buffer[size] = '\0';
  // Copies only up to the first zero byte, so a multi-string value yields just its first string.
  out = buffer.data();
  return ERROR_SUCCESS;
}

bool acceptHome(const std::string& home, std::string& javaExe, std::string& version, const VersionList& minimum,
                const VersionList& maximum, FoundVersions* found) {
  // locateJavaExe must find an executable under home first; only then is it checked against the
  // bounds.
  return locateJavaExe(javaExe, home) && checkJavaExe(javaExe, version, minimum, maximum, false, found);
}

bool checkCurrentVersion(std::string& javaExe, std::string& version, const VersionList& minimum,
                         const VersionList& maximum, FoundVersions* found) {
  // When a JDK is required, the JRE key is never read and jreVersion stays empty.
  bool jdkRequired = getConfigInt(keys::kRequireJdk) != 0;
  std::string jdkVersion, jreVersion;
  if (!readRegistryString(HKEY_LOCAL_MACHINE, kJdkKey, "CurrentVersion", jdkVersion, kCurrentVersionBuffer) ||
      !versionMayMatch(jdkVersion, minimum, maximum))
    jdkVersion.clear();
  if (!jdkRequired &&
      (!readRegistryString(HKEY_LOCAL_MACHINE, kJreKey, "CurrentVersion", jreVersion, kCurrentVersionBuffer) ||
       !versionMayMatch(jreVersion, minimum, maximum)))
    jreVersion.clear();
  // A version that was read but lies outside the bounds was cleared above, so it cannot be chosen
  // here. When both versions are empty, the path is the chosen key followed by a trailing
  // backslash.
  bool useJdk = isVersionGreater(jdkVersion, jreVersion);
  std::string keyPath = std::string(useJdk ? kJdkKey : kJreKey) + "\\" + (useJdk ? jdkVersion : jreVersion);
  std::string home;
  if (!readRegistryString(HKEY_LOCAL_MACHINE, keyPath, "JavaHome", home, kTextBufferSize)) return false;
  return acceptHome(home, javaExe, version, minimum, maximum, found);
}

bool scanJavaSoftVersions(std::string& javaExe, std::string& version, const VersionList& minimum,
                          const VersionList& maximum, const char* keyPath, FoundVersions* found) {
  HKEY raw = nullptr;
  // A missing JavaSoft key only means this source offers no runtime.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
  UniqueHkey key(raw);
  std::vector<std::string> candidates;
  // Subkey names are compared as versions; only those within the bounds are kept, and
  // javaSoftTryOrder sets the order in which they are tried.
  for (std::string& name : subkeyNames(key.get()))
    if (versionMayMatch(name, minimum, maximum)) candidates.push_back(std::move(name));
  for (const std::string& name : javaSoftTryOrder(std::move(candidates))) {
    HKEY rawSub = nullptr;
    if (RegOpenKeyExA(key.get(), name.c_str(), 0, KEY_READ, &rawSub) != ERROR_SUCCESS) continue;
    UniqueHkey sub(rawSub);
    std::string home;
    // A subkey without a readable JavaHome, or whose home is refused, is skipped; the first
    // accepted one ends the scan.
    if (queryString(sub.get(), "JavaHome", home, kTextBufferSize) == ERROR_SUCCESS &&
        acceptHome(home, javaExe, version, minimum, maximum, found))
      return true;
  }
  return false;
}

bool findJavaSoftJvm(std::string& javaExe, std::string& version, const VersionList& minimum,
                     const VersionList& maximum, FoundVersions* found) {
  // The CurrentVersion entry is tried first, then every JRE version unless a JDK is required, then
  // every JDK version.
  if (checkCurrentVersion(javaExe, version, minimum, maximum, found)) return true;
  if (getConfigInt(keys::kRequireJdk) == 0 &&
      scanJavaSoftVersions(javaExe, version, minimum, maximum, kJreKey, found))
    return true;
  return scanJavaSoftVersions(javaExe, version, minimum, maximum, kJdkKey, found);
}

std::optional<JvmCandidate> scanLocatedJvms(HKEY hive, bool allowAllLocated, const VersionList& minimum,
                                            const VersionList& maximum, FoundVersions* found) {
  std::optional<JvmCandidate> best;
  HKEY raw = nullptr;
  if (RegOpenKeyExA(hive, kLocatedKey, 0, KEY_READ, &raw) != ERROR_SUCCESS) return best;
  UniqueHkey key(raw);
  // Each subkey name is itself a java.exe path with "/" in place of "\", because registry key
  // names cannot contain a backslash.
  for (std::string& path : subkeyNames(key.get())) {
    // "/" is below 0x40, never the second byte of a double-byte character.
    for (char& c : path)
      if (c == '/') c = '\\';
    // When registry use is restricted, only paths containing "sdx_jres" are considered.
    if (!allowAllLocated && path.find("sdx_jres") == std::string::npos) continue;
    JvmCandidate candidate{path, std::string()};
    // Unlike the first-match scans, every located runtime in the hive is checked, and keepGreater
    // decides which accepted one is kept.
    if (checkJavaExe(candidate.javaExe, candidate.version, minimum, maximum, true, found)) keepGreater(best, candidate);
  }
  return best;
}

bool previousInstallationInView(HKEY hive, REGSAM view, std::string& javaExe, std::string& version,
                                const VersionList& minimum, const VersionList& maximum, FoundVersions* found) {
  std::string appId = getConfigString(keys::kApplicationId, kTextBufferSize);
  logMessage("checking app id %S (%d, %p)", appId.c_str(), static_cast<int>(view), static_cast<void*>(hive));
  // Without an application id there is no value to look up.
  if (appId.empty()) return false;
  HKEY raw = nullptr;
  // view is 0 for the process's default registry view or KEY_WOW64_64KEY for the 64-bit one;
  // findPreviousInstallationJre tries both in that order.
  LSTATUS status = RegOpenKeyExA(hive, kInstallationsKey, 0, KEY_READ | view, &raw);
  if (status != ERROR_SUCCESS) {
    logMessage("could not open installation node %d", static_cast<int>(status));
    return false;
  }
  UniqueHkey key(raw);
  std::string installations;
  // The value named by the application id holds every installation directory as one list, which
  // splitList separates.
  status = queryString(key.get(), appId.c_str(), installations, kTextBufferSize);
  if (status != ERROR_SUCCESS || installations.empty()) {
    // An empty value also lands here, and its status logs as 0.
    logMessage("could not query value node %d", static_cast<int>(status));
    return false;
  }
  logMessage("found installations: %S", installations.c_str());
  for (const std::string& directory : splitList(installations)) {
    // Each installation is expected to keep its runtime in a jre subfolder.
    std::string candidate = directory + "\\jre";
    if (!locateJavaExe(javaExe, candidate)) {
      logMessage("did not find java in %S", candidate.c_str());
      continue;
    }
    // The first installation whose runtime validates ends the search.
    if (checkJavaExe(javaExe, version, minimum, maximum, false, found)) return true;
    logMessage("java version did not match in %S", candidate.c_str());
  }
  return false;
}

}  // namespace

std::vector<std::string> subkeyNames(HKEY key, EnumKeyFunction enumerate) {
  // Far beyond the registry's own limits for names and classes.
  constexpr DWORD kLargestBuffer = 1u << 20;
  std::vector<std::string> names;
  std::vector<char> name(kTextBufferSize), cls(kTextBufferSize);
  for (DWORD index = 0;;) {
    // Both sizes are reset before every call, because each call overwrites them with lengths.
    DWORD nameSize = static_cast<DWORD>(name.size()), classSize = static_cast<DWORD>(cls.size());
    LSTATUS status = enumerate(key, index, name.data(), &nameSize, nullptr, cls.data(), &classSize, nullptr);
    if (status == ERROR_MORE_DATA && name.size() < kLargestBuffer) {
      name.resize(name.size() * 2);
      cls.resize(cls.size() * 2);
      continue;  // the same index again
    }
    // Any other error ends the scan: a key deleted meanwhile would give the same
    // error at every index.
    if (status != ERROR_SUCCESS) {
      if (status != ERROR_NO_MORE_ITEMS) logMessage("RegEnumKeyExA failed (%d)", static_cast<int>(status));
      break;
    }
    // On success nameSize holds the name's length without its terminator.
    names.emplace_back(name.data(), nameSize);
    ++index;
  }
  return names;
}

bool readRegistryString(HKEY hive, const std::string& keyPath, const char* valueName, std::string& out,
                        DWORD bufferSize, REGSAM view) {
  HKEY raw = nullptr;
  if (RegOpenKeyExA(hive, keyPath.c_str(), 0, KEY_READ | view, &raw) != ERROR_SUCCESS) return false;
  UniqueHkey key(raw);
  // A failure to open the key or to read the value returns false and leaves out unchanged.
  return queryString(key.get(), valueName, out, bufferSize) == ERROR_SUCCESS;
}

std::vector<std::string> registrySubkeyNames(HKEY key) {
  // Same as subkeyNames with its default enumeration function.
  return subkeyNames(key);
}

bool findRegisteredJvm(std::string& javaExe, std::string& version, const VersionList& minimum,
                       const VersionList& maximum, FoundVersions* found) {
  // JavaSoft keys are consulted only when registry use is unrestricted; located runtimes are
  // scanned either way, and scanLocatedJvms filters them by that setting.
  bool allowAllLocated = getConfigInt(keys::kRestrictRegistry) == 0;
  std::optional<JvmCandidate> javaSoft, located;
  if (allowAllLocated) {
    JvmCandidate sun;
    if (findJavaSoftJvm(sun.javaExe, sun.version, minimum, maximum, found)) {
      logMessage("found sun %S %S", sun.javaExe.c_str(), sun.version.c_str());
      javaSoft = sun;
    }
  }
  // Both hives are always scanned, the user's first.
  std::optional<JvmCandidate> perUser = scanLocatedJvms(HKEY_CURRENT_USER, allowAllLocated, minimum, maximum, found);
  std::optional<JvmCandidate> perMachine = scanLocatedJvms(HKEY_LOCAL_MACHINE, allowAllLocated, minimum, maximum, found);
  // chooseLocated picks between the two hives' results, and chooseRegistered then picks between
  // that and the JavaSoft result.
  located = chooseLocated(perUser, perMachine);
  if (located) logMessage("found located %S %S", located->javaExe.c_str(), located->version.c_str());
  std::optional<JvmCandidate> chosen = chooseRegistered(javaSoft, located);
  if (!chosen) return false;
  // The outputs are written only when a runtime was chosen.
  javaExe = chosen->javaExe;
  version = chosen->version;
  return true;
}

bool findPreviousInstallationJre(HKEY hive, std::string& javaExe, std::string& version, const VersionList& minimum,
                                 const VersionList& maximum, FoundVersions* found) {
  // The default view is tried first and the 64-bit view only if it finds nothing. For example, a
  // 32-bit process on 64-bit Windows reads the redirected 32-bit view by default, so an
  // installation recorded only in the 64-bit view is found by the second call.
  return previousInstallationInView(hive, 0, javaExe, version, minimum, maximum, found) ||
         previousInstallationInView(hive, KEY_WOW64_64KEY, javaExe, version, minimum, maximum, found);
}

}  // namespace wendle

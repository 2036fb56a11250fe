// Location type V: the runtimes that current Java installers register, each
// under a key of its vendor with one subkey per installed version, in the
// 64-bit view (a 64-bit launcher can load only a 64-bit jvm.dll).
#include <windows.h>

#include "fs/Paths.h"
#include "jvm_discovery/VendorRegistrations.h"
#include "jvm_discovery/win/Discovery.h"
#include "launcher/Log.h"
#include "launcher/win/Handles.h"
#include "payload/ConfigKeys.h"
#include "payload/ConfigStore.h"

namespace wendle {

bool tryVendorRegistrations(SearchResult& result, const VersionList& minimum, const VersionList& maximum) {
  // Restricted to the family's shared runtimes: no vendor's runtime counts.
  if (getConfigInt(keys::kRestrictRegistry) != 0) return false;
  bool jdkOnly = getConfigInt(keys::kRequireJdk) != 0;
  LeadBytePredicate isLead = fileApiLeadBytePredicate();
  struct Hive {
    HKEY hive;
    const wchar_t* name;
  } hives[] = {{HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"}, {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"}};
  std::vector<VendorCandidate> candidates;
  for (const Hive& h : hives) {
    for (const VendorRegistration& r : kVendorRegistrations) {
      if (jdkOnly && !r.jdk) continue;
      HKEY raw = nullptr;
      if (RegOpenKeyExA(h.hive, r.key, 0, KEY_READ | KEY_WOW64_64KEY, &raw) != ERROR_SUCCESS) continue;
      UniqueHkey key(raw);
      for (const std::string& name : registrySubkeyNames(key.get())) {
        std::string home;
        if (!readRegistryString(key.get(), name + r.subpath, r.value, home, 6000, KEY_WOW64_64KEY)) continue;
        logMessage(L"found registration %s\\%S\\%S%S: %S", h.name, r.key, name.c_str(), r.subpath, home.c_str());
        home = withoutTrailingBackslash(home, isLead);
        if (std::optional<Refusal> refusal = boundRefusal(parseVersion(name), minimum, maximum, true)) {
          logRefusal(home, name, *refusal);
          continue;
        }
        candidates.push_back({name, home});
      }
    }
  }
  rankVendorCandidates(candidates);
  for (const VendorCandidate& candidate : candidates) {
    std::string javaExe, version;
    if (!locateJavaExe(javaExe, candidate.directory)) {
      logRefusal(candidate.directory, candidate.version, Refusal::NotAJdk);
      continue;
    }
    if (!checkJavaExe(javaExe, version, minimum, maximum, false)) continue;  // it logs why
    result = SearchResult{javaExe, version, result.location, JvmSource::Registry, nullptr};
    result.library = loadJvmDll(javaExe);
    if (result.library != nullptr) return true;
  }
  return false;
}

}  // namespace wendle

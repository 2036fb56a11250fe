// Location type V: the runtimes that current Java installers register, each
// under a key of its vendor with one subkey per installed version, in the
// 64-bit view (a 64-bit launcher can load only a 64-bit jvm.dll).
#include <windows.h>

#include <utility>

#include "base/ConfigKeys.h"
#include "base/Log.h"
#include "base/win/Handles.h"
#include "jvm_discovery/VendorRegistrations.h"
#include "jvm_discovery/win/Discovery.h"
#include "payload/ConfigStore.h"

namespace wendle {

std::vector<JvmCandidate> vendorCandidates(const VersionList& minimum, const VersionList& maximum) {
  std::vector<JvmCandidate> candidates;
  // Restricted to the family's shared runtimes: no vendor's runtime counts.
  if (getConfigInt(keys::kRestrictRegistry) != 0) return candidates;
  bool jdkRequired = getConfigInt(keys::kRequireJdk) != 0;
  for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    const wchar_t* hiveName = hive == HKEY_LOCAL_MACHINE ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER";
    for (const VendorRegistration& r : kVendorRegistrations) {
      for (const char* kind : {"JDK", "JRE"}) {
        if (kind[2] == 'E' && (r.jdkOnly || jdkRequired)) continue;
        std::string keyPath = r.root;
        keyPath += kind;
        HKEY raw = nullptr;
        if (RegOpenKeyExA(hive, keyPath.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &raw) != ERROR_SUCCESS) continue;
        UniqueHkey key(raw);
        for (const std::string& name : registrySubkeyNames(key.get())) {
          // The directory may end in a backslash: the canonical path collapses the doubled one.
          std::string home;
          if (!readRegistryString(key.get(), name + r.subpath, r.value, home, kTextBufferSize, KEY_WOW64_64KEY)) continue;
          logMessage("found registration %s\\%S\\%S%S: %S", hiveName, keyPath.c_str(), name.c_str(), r.subpath,
                     home.c_str());
          JvmCandidate candidate{std::string(), name};
          std::optional<Refusal> refusal = boundRefusal(parseVersion(name), minimum, maximum, true);
          if (!refusal && !locateJavaExe(candidate.javaExe, home)) refusal = Refusal::NotAJdk;
          if (refusal)
            logRefusal(home, name, *refusal);
          else
            candidates.push_back(std::move(candidate));
        }
      }
    }
  }
  rankVendorCandidates(candidates);
  return candidates;
}

}  // namespace wendle

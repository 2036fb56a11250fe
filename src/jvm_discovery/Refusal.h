// Why the runtime search refused a candidate: one list of reasons and one
// wording, for the search's log and for any report that explains a search.
#pragma once

#include <optional>
#include <string>

#include "jvm_discovery/VersionRules.h"

namespace wendle {

enum class Refusal {
  NoJavaExe,       // no java executable where the directory should hold it
  NotAJdk,         // a JDK is required and lib\tools.jar is missing
  NoVersion,       // neither the cache, the release file nor -version told one
  BelowMinimum,    // the version is below the configured minimum
  AboveMaximum,    // the version is above the configured maximum
  Prerelease,      // "beta", "ea" or "rc" where pre-releases are not allowed
  NoJavaw,         // the windowed launcher needs javaw.exe beside java.exe
  NoJvmDll,        // no variant directory holds a jvm.dll that loads
  NoCreateJavaVM,  // the jvm.dll loaded but does not export JNI_CreateJavaVM
};

// The bound a version fails, if any. The lenient test is that of registry
// names, which may be shorter than the runtime's real version.
std::optional<Refusal> boundRefusal(const VersionList& version, const VersionList& minimum, const VersionList& maximum,
                                    bool lenient);

// Why versionMatches refuses a version a runtime reported, if it does.
std::optional<Refusal> versionRefusal(const std::string& version, const VersionList& minimum,
                                      const VersionList& maximum, bool prereleaseAllowed);

// The reason's wording; bound as for refusalLine.
std::string refusalReason(Refusal reason, const std::string& bound);

// "refused <candidate> (version <version>): <reason>", without the version part
// when it is not known. bound is the configured text of the bound that a
// BelowMinimum or AboveMaximum refusal names.
std::string refusalLine(const std::string& candidate, const std::string& version, Refusal reason,
                        const std::string& bound);

}  // namespace wendle

// The "release" file a runtime carries in its directory (NAME="value" lines,
// written by the runtime's build): its version without running java.exe.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fs/PathRules.h"

namespace wendle {

// A larger file is not a runtime's release file: it is not read.
constexpr size_t kReleaseFileLimit = 64 * 1024;

// JAVA_RUNTIME_VERSION up to its first "+" ("17.0.15+6-Debian-1deb12u1" gives
// 17.0.15, "22-ea+27-2262" gives 22-ea, as -version prints them), else
// JAVA_VERSION; values may stand in double quotes, lines may end in CR LF.
// Empty when neither yields a version.
std::string versionFromReleaseFile(const std::string& text);

// The runtime directory of a java executable: the parent of its bin folder;
// empty when the path has no such parent.
std::string runtimeDirectoryOf(const std::string& javaExe, const LeadBytePredicate& isLead);

// Where the release file of a java executable may lie, in order: its runtime
// directory, and for a JDK's private runtime (<jdk>\jre\bin) the JDK's.
std::vector<std::string> releaseFilePaths(const std::string& javaExe, const LeadBytePredicate& isLead);

}  // namespace wendle

// The log line of a refused candidate, and the release file read in place of
// running java.exe.
#include <windows.h>

#include <cstdio>

#include "base/ConfigKeys.h"
#include "base/Log.h"
#include "fs/Paths.h"
#include "jvm_discovery/RuntimeRelease.h"
#include "jvm_discovery/win/Discovery.h"
#include "payload/ConfigStore.h"

namespace wendle {
namespace {

constexpr int32_t kBoundBuffer = 2000;

// The whole file when it is at most kReleaseFileLimit bytes long.
bool readSmallFile(const std::string& path, std::string& text) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;  // most runtimes before Java 9 have none
  // The buffer is one byte larger than the limit, so a longer file is detected: reading
  // kReleaseFileLimit+1 bytes means the file did not fit.
  text.resize(kReleaseFileLimit + 1);
  size_t read = std::fread(text.data(), 1, text.size(), file);
  std::fclose(file);
  if (read > kReleaseFileLimit)
    logMessage("%S is larger than %d bytes", path.c_str(), static_cast<int>(kReleaseFileLimit));
  text.resize(read);
  // An oversized file yields false, so its cut-off text is never parsed for a version.
  return read <= kReleaseFileLimit;
}

}  // namespace

bool readReleaseFileVersion(const std::string& javaExe, std::string& version) {
  // Off unless the setting is exactly "1".
  if (getConfigString(keys::kReleaseFile, 2) != "1") return false;
  for (const std::string& path : releaseFilePaths(javaExe, fileApiLeadBytePredicate())) {
    std::string text;
    // An unreadable or oversized file moves on to the next path. The first file that reads
    // successfully decides the result, even when it holds no version.
    if (!readSmallFile(path, text)) continue;
    version = versionFromReleaseFile(text);
    if (version.empty()) logMessage("no version in %S", path.c_str());
    return !version.empty();
  }
  return false;
}

// A caller that wants each candidate reported sets this; null leaves reporting off. searchStep and
// versionOrigin label each report and are set by the search as it moves along.
void (*searchReport)(const SearchCandidate& candidate) = nullptr;
const char* searchStep = "";
const char* versionOrigin = "";

namespace {

void reportCandidate(const std::string& path, const std::string& version, const std::string& refusal, bool chosen) {
  // The origin is dropped when no version is known, so a report never names a source for a version
  // it lacks.
  searchReport({searchStep, path, version, version.empty() ? "" : versionOrigin, refusal, chosen});
}

}  // namespace

void logRefusal(const std::string& candidate, const std::string& version, Refusal reason) {
  std::string bound;
  // Only the two bound refusals carry the configured bound into the log line and the reported
  // reason; every other reason gets an empty bound.
  if (reason == Refusal::BelowMinimum) bound = getConfigString(keys::kMinJavaVersion, kBoundBuffer);
  if (reason == Refusal::AboveMaximum) bound = getConfigString(keys::kMaxJavaVersion, kBoundBuffer);
  logMessage("%S", refusalLine(candidate, version, reason, bound).c_str());
  // The chosen runtime's own refusal goes with it (reportChosenRuntime).
  if (searchReport != nullptr && reason != Refusal::NoCreateJavaVM)
    reportCandidate(candidate, version, refusalReason(reason, bound), false);
}

void reportChosenRuntime(const std::string& javaExe, const std::string& version, bool resolved) {
  if (searchReport == nullptr) return;
  std::string directory = runtimeDirectoryOf(javaExe, fileApiLeadBytePredicate());
  // The report uses the runtime directory when it can be derived, else java.exe itself. An empty
  // reason means CreateJavaVM was resolved.
  reportCandidate(directory.empty() ? javaExe : directory, version,
                  resolved ? std::string() : refusalReason(Refusal::NoCreateJavaVM, std::string()), true);
}

void logRuntimeRefusal(const std::string& javaExe, const std::string& version, Refusal reason) {
  std::string directory = runtimeDirectoryOf(javaExe, fileApiLeadBytePredicate());
  logRefusal(directory.empty() ? javaExe : directory, version, reason);
}

}  // namespace wendle

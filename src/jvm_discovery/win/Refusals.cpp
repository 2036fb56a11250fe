// The log line of a refused candidate, and the release file read in place of
// running java.exe.
#include <windows.h>

#include "fs/Paths.h"
#include "jvm_discovery/RuntimeRelease.h"
#include "jvm_discovery/win/Discovery.h"
#include "launcher/Log.h"
#include "launcher/win/Handles.h"
#include "payload/ConfigKeys.h"
#include "payload/ConfigStore.h"

namespace wendle {
namespace {

constexpr int32_t kBoundBuffer = 2000;

bool readSmallFile(const std::string& path, std::string& text) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD err = GetLastError();
  if (!file) {
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND)
      logMessage(L"could not open %S (error %d)", path.c_str(), static_cast<int>(err));
    return false;
  }
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.get(), &size)) {
    err = GetLastError();
    logMessage(L"could not size %S (error %d)", path.c_str(), static_cast<int>(err));
    return false;
  }
  if (size.QuadPart > static_cast<LONGLONG>(kReleaseFileLimit)) {
    logMessage(L"%S is larger than %d bytes", path.c_str(), static_cast<int>(kReleaseFileLimit));
    return false;
  }
  text.assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  BOOL ok = text.empty() || ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  err = GetLastError();
  if (!ok) {
    logMessage(L"could not read %S (error %d)", path.c_str(), static_cast<int>(err));
    return false;
  }
  text.resize(read);
  return true;
}

}  // namespace

bool readReleaseFileVersion(const std::string& javaExe, std::string& version) {
  if (getConfigString(keys::kReleaseFile, 2) != "1") return false;
  for (const std::string& path : releaseFilePaths(javaExe, fileApiLeadBytePredicate())) {
    std::string text;
    if (!readSmallFile(path, text)) continue;
    std::optional<std::string> found = versionFromReleaseFile(text);
    if (!found) {
      logMessage(L"no version in %S", path.c_str());
      return false;
    }
    version = *found;
    return true;
  }
  return false;
}

void logRefusal(const std::string& candidate, const std::string& version, Refusal reason) {
  std::string bound;
  if (reason == Refusal::BelowMinimum) bound = getConfigString(keys::kMinJavaVersion, kBoundBuffer);
  if (reason == Refusal::AboveMaximum) bound = getConfigString(keys::kMaxJavaVersion, kBoundBuffer);
  logMessage(L"%S", refusalLine(candidate, version, reason, bound).c_str());
}

void logRuntimeRefusal(const std::string& javaExe, const std::string& version, Refusal reason) {
  std::string directory = runtimeDirectoryOf(javaExe, fileApiLeadBytePredicate());
  logRefusal(directory.empty() ? javaExe : directory, version, reason);
}

}  // namespace wendle

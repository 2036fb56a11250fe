// Validation of one runtime: where its java executable is, which version it
// reports (from the cache or by running it with -version) and whether that
// version and its kind are acceptable.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "base/Text.h"
#include "base/ConfigKeys.h"
#include "base/Log.h"
#include "base/win/BufferCall.h"
#include "base/win/Handles.h"
#include "fs/Paths.h"
#include "fs/TempDir.h"
#include "jvm_discovery/win/Discovery.h"
#include "payload/ConfigStore.h"

namespace wendle {
namespace {

// The first line of the output is read with room for 99 characters.
constexpr int kVersionLineBuffer = 100;

bool readFirstLine(const std::string& path, std::string& line) {
  FILE* file = std::fopen(path.c_str(), "rt");
  if (file == nullptr) return false;
  char buffer[kVersionLineBuffer];
  bool read = std::fgets(buffer, sizeof buffer, file) != nullptr;
  std::fclose(file);
  if (read) line = buffer;
  return read;
}

// A terminated probe (or what it started) may hold its output file a while
// after it ended: the delete is then retried until this long after the end.
constexpr DWORD kReleaseWaitMs = 5000;
constexpr DWORD kReleasePollMs = 50;

// Deletes the probe's output file; until the deadline (GetTickCount64, 0: no
// retry) a delete refused while another handle holds the file is tried again.
void deleteTempFile(const std::string& path, ULONGLONG retryUntil = 0) {
  while (!DeleteFileA(path.c_str())) {
    DWORD err = GetLastError();
    bool held = err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED;
    if (!held || GetTickCount64() >= retryUntil) {
      logMessage("could not delete %S (error %d)", path.c_str(), static_cast<int>(err));
      return;
    }
    Sleep(kReleasePollMs);
  }
}

// "<program> -version", the program by its short path where it has one.
std::string versionCommandLine(const std::string& javaExe) {
  std::string program;
  if (!callWithBuffer<char>(program, [&](char* b, DWORD n) { return GetShortPathNameA(javaExe.c_str(), b, n); })) {
    DWORD err = GetLastError();
    logMessage("GetShortPathNameA failed for %S (%d)", javaExe.c_str(), static_cast<int>(err));
    program = javaExe;
  }
  // A path without short names may still hold blanks.
  return quotedProgramPath(program) + " -version";
}

// The reserved output file opened for the probe's standard error, as a handle
// the probe inherits; empty (logged) when it cannot be opened.
UniqueHandle openProbeOutput(const std::string& tempFile, CreateFileFunction createFile) {
  UniqueFile created(createFile(tempFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD err = GetLastError();
  if (!created) {
    logMessage("could not create %S (error %d)", tempFile.c_str(), static_cast<int>(err));
    return UniqueHandle();
  }
  HANDLE duplicate = nullptr;
  BOOL duplicated = DuplicateHandle(GetCurrentProcess(), created.get(), GetCurrentProcess(), &duplicate, 0, TRUE,
                                    DUPLICATE_SAME_ACCESS);
  err = GetLastError();
  created.reset();
  if (!duplicated) {
    logMessage("DuplicateHandle failed (%d)", static_cast<int>(err));
    return UniqueHandle();
  }
  return UniqueHandle(duplicate);
}

// Starts the probe hidden, with its standard error in output and no other
// standard handle; false (logged) when it does not start.
bool startProbe(const std::string& commandLine, const std::string& tempFile, HANDLE output, PROCESS_INFORMATION& info) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = nullptr;
  startup.hStdOutput = nullptr;
  startup.hStdError = output;
  std::vector<char> commandBuffer(commandLine.begin(), commandLine.end());
  commandBuffer.push_back('\0');
  BOOL started = CreateProcessA(nullptr, commandBuffer.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                                nullptr, &startup, &info);
  DWORD err = GetLastError();
  if (!started)
    logMessage("Could not create process %S > %S (error %d)", commandLine.c_str(), tempFile.c_str(),
               static_cast<int>(err));
  return started != FALSE;
}

// Waits up to limitMs for the probe and gives its exit code (STILL_ACTIVE for
// one that was still running and has been ended: releaseDeadline then tells
// until when it may still hold its output file).
DWORD awaitProbe(HANDLE process, DWORD limitMs, ULONGLONG& releaseDeadline) {
  DWORD exitCode = waitForExitCode(process, limitMs);
  logMessage("Exit Code %d", static_cast<int>(exitCode));
  if (exitCode == STILL_ACTIVE) {
    releaseDeadline = GetTickCount64() + kReleaseWaitMs;
    logMessage("Terminating process");
    if (!TerminateProcess(process, 1)) {
      DWORD err = GetLastError();
      logMessage("TerminateProcess failed (%d)", static_cast<int>(err));
    }
    // The ended process must let go of the output file before it is deleted.
    WaitForSingleObject(process, kReleaseWaitMs);
  }
  return exitCode;
}

// The version on the first line of the probe's output.
std::optional<std::string> readProbeVersion(const std::string& tempFile) {
  std::string line;
  if (!readFirstLine(tempFile, line)) return std::nullopt;
  return versionFromVersionLine(line);
}

}  // namespace

DWORD waitForExitCode(HANDLE process, DWORD limitMs) {
  WaitForSingleObject(process, limitMs);
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process, &exitCode)) {
    DWORD err = GetLastError();
    logMessage("GetExitCodeProcess failed (%d)", static_cast<int>(err));
    exitCode = 1;
  }
  return exitCode;
}

void FoundVersions::record(const std::string& javaExe, const std::string& version) {
  for (JvmCandidate& c : list)
    if (c.javaExe == javaExe) {
      c.version = version;
      return;
    }
  list.push_back({javaExe, version});
}

const JvmCandidate* FoundVersions::find(const std::string& javaExe) const {
  for (const JvmCandidate& c : list)
    if (c.javaExe == javaExe) return &c;
  return nullptr;
}

bool locateJavaExe(std::string& javaExe, const std::string& directory) {
  javaExe = directory + "\\jre\\bin\\java.exe";
  if (getConfigInt(keys::kRequireJdk) != 0) return fileExists(directory + "\\lib\\tools.jar");
  if (!fileExists(javaExe)) javaExe = directory + "\\bin\\java.exe";
  return true;
}

bool getVersionByExecution(const std::string& javaExe, uint64_t lastWrite, std::string& version, DWORD limitMs,
                           CreateFileFunction createFile) {
  std::string commandLine = versionCommandLine(javaExe);
  // The output goes only into the empty file just reserved, never into one
  // that was there before.
  std::string tempFile = makeTempFileName();
  if (tempFile.empty()) return false;
  UniqueHandle errorOutput = openProbeOutput(tempFile, createFile);
  if (!errorOutput) {
    deleteTempFile(tempFile);  // reserved, empty, of no use to anyone
    return false;
  }
  PROCESS_INFORMATION info = {};
  if (!startProbe(commandLine, tempFile, errorOutput.get(), info)) {
    errorOutput.reset();
    deleteTempFile(tempFile);
    return false;
  }
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  ULONGLONG releaseDeadline = 0;
  DWORD exitCode = awaitProbe(process.get(), limitMs, releaseDeadline);
  // A run that failed is remembered; one that was ended proves nothing.
  if (exitCode != 0 && exitCode != STILL_ACTIVE) writeVersionCache(javaExe, lastWrite, kFailedVersionMark);
  process.reset();
  thread.reset();
  errorOutput.reset();

  if (exitCode != 0) {
    deleteTempFile(tempFile, releaseDeadline);
    return false;
  }
  std::optional<std::string> found = readProbeVersion(tempFile);
  deleteTempFile(tempFile);
  if (!found) return false;
  version = *found;
  logMessage("Java version: %S", version.c_str());
  return true;
}

bool checkJavaExe(std::string& javaExe, std::string& version, const VersionList& minimum, const VersionList& maximum,
                  bool allowBeta, FoundVersions* found) {
  logMessage("checkJavaExe (%S, [out], %d, %d, %d)", javaExe.c_str(), static_cast<int>(minimum.size()),
             static_cast<int>(maximum.size()), allowBeta ? 1 : 0);
  javaExe = getFullPath(javaExe, false);
  bool result = false;
  uint64_t lastWrite = 0;
  if (!findFile(javaExe, &lastWrite)) {
    logMessage("file doesn't exist");
    logRuntimeRefusal(javaExe, std::string(), Refusal::NoJavaExe);
  } else {
    logMessage("file exists");
    version.clear();
    bool known = false;
    std::string cached;
    if (readVersionCache(javaExe, lastWrite, cached)) {
      version = cached;
      known = true;
      versionOrigin = "cache";
      logMessage("got version from registry %S", version.c_str());
    } else if (readReleaseFileVersion(javaExe, version)) {
      known = true;
      versionOrigin = "release file";
      logMessage("got version from release file %S", version.c_str());
      writeVersionCache(javaExe, lastWrite, version);
    } else if (getVersionByExecution(javaExe, lastWrite, version)) {
      known = true;
      versionOrigin = "java.exe -version";
      logMessage("got version from execution %S", version.c_str());
      writeVersionCache(javaExe, lastWrite, version);
    } else {
      logMessage("couldn't get version");
      logRuntimeRefusal(javaExe, std::string(), Refusal::NoVersion);
    }
    if (known) {
      if (found != nullptr) found->record(javaExe, version);
      bool prereleaseAllowed = allowBeta || getConfigInt(keys::kAllowPrerelease) != 0;
      result = versionMatches(version, minimum, maximum, allowBeta, prereleaseAllowed);
      if (!result) logRuntimeRefusal(javaExe, version, *versionRefusal(version, minimum, maximum, prereleaseAllowed));
    }
  }
  if (result && getConfigInt(keys::kLauncherKind) == keys::kKindWindowed) {
    javaExe = windowedExePathOf(javaExe);
    result = fileExists(javaExe);
    if (!result) logRuntimeRefusal(javaExe, version, Refusal::NoJavaw);
  }
  logMessage("checkJavaExe returning %d", result ? 1 : 0);
  return result;
}

std::string knownVersionOf(const std::string& javaExe, const FoundVersions* found) {
  uint64_t lastWrite = 0;
  std::string cached;
  if (findFile(javaExe, &lastWrite) && readVersionCache(javaExe, lastWrite, cached))
    return cached;
  const JvmCandidate* candidate = found == nullptr ? nullptr : found->find(javaExe);
  return candidate == nullptr ? std::string() : candidate->version;
}

}  // namespace wendle

// Portable rules of the Java runtime search: reading the version line that a
// runtime prints, the version cache's acceptance rule, the location list, the
// relative pass, the ranking of registry candidates, the jvm.dll directories
// and the packed-archive names. The Windows side (win/) feeds them what the
// registry and the file system hold.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wendle {

// Which kind of source produced the accepted runtime; selects the failure messages.
// (Not "SearchPath": <windows.h> defines that name as a macro.)
enum class JvmSource { None = 0, PathSearch = 1, Location = 2, EnvironmentVariable = 3, Registry = 4 };

// The version a runtime reports on the first line of its -version output
// ("java version \"1.8.0_66\"", "openjdk version \"17.0.15\" 2025-04-15"): the
// text between the opening quotation mark and the closing one. Empty when the
// line has neither prefix (a notice printed first) or no closing mark.
std::optional<std::string> versionFromVersionLine(const std::string& line);

// Not one of the truncated texts "1.7.", "1.6." and "1.5." that an old writer
// stored (a part of isUsableCachedVersion).
bool isStorableCacheVersion(const std::string& version);
// The one rule for a cached version (readVersionCache applies it): a storable
// version that is not the failure mark "1.0.0" and holds no quotation mark (a
// cut-off version line another launcher cached).
bool isUsableCachedVersion(const std::string& version);
// The version stored for an executable whose -version run failed.
constexpr const char* kFailedVersionMark = "1.0.0";

// Splits at ";"; runs of separators count as one, so no entry is empty. A ";"
// byte is never the second byte of a double-byte character (those start at 0x40).
std::vector<std::string> splitList(const std::string& list);

struct LocationEntry {
  char type = 0;     // A, B, R, E, S or Y; anything else is skipped
  std::string text;  // the entry less its letter
};
std::vector<LocationEntry> splitLocationList(const std::string& list);

// At least two characters and either ":" second or two backslashes first.
bool isAbsoluteLocationText(const std::string& text);
// The relative pass tries every B entry and A and R entries that are not absolute.
bool isTriedInRelativePass(const LocationEntry& entry);

// A runtime found in the registry: its canonical java executable and version.
struct JvmCandidate {
  std::string javaExe;
  std::string version;
};
// The JavaSoft result wins only with a greater version; else the located one.
std::optional<JvmCandidate> chooseRegistered(const std::optional<JvmCandidate>& javaSoft,
                                             const std::optional<JvmCandidate>& located);
// The per-user result wins only with a greater version; else the machine's.
std::optional<JvmCandidate> chooseLocated(const std::optional<JvmCandidate>& perUser,
                                          const std::optional<JvmCandidate>& perMachine);
// Keeps the first of equal versions: the candidate replaces best only when greater.
void keepGreater(std::optional<JvmCandidate>& best, const JvmCandidate& candidate);
// The order in which JavaSoft version subkeys are tried: descending plain byte
// order (1.8.0_66, 1.8.0_101, 1.8), not numeric.
std::vector<std::string> javaSoftTryOrder(std::vector<std::string> names);

// The directory of java.exe / javaw.exe without the backslash before the name
// ("javaw.exe" in any case, withoutJavaExeName).
std::string binDirectoryOf(const std::string& javaExe);
// The executable's directory with its backslash, then "..\jre\bin\java.exe":
// the private runtime of a JDK.
std::string privateJrePathOf(const std::string& javaExe);
// "...\java.exe" becomes "...\javaw.exe" (the last four characters replaced).
std::string windowedExePathOf(const std::string& javaExe);

// The variant directories tried under bin: the preferred one when given, then
// the fixed list (the preferred one may come again).
std::vector<std::string> jvmVariants(const std::string& preferred);

// Messages shown when the search ends without a usable runtime, in order:
// message key and what its "{0}" takes: the location text (withLocation), else
// fixedArgument ("64", the launcher's bitness, for 1016; null for 1005).
struct FailureMessage {
  int key;
  bool withLocation;
  const char* fixedArgument;
};
std::vector<FailureMessage> failureMessages(JvmSource source);

// The jar a packed archive (name ending in ".jar.pack") becomes: the name less
// ".pack". Empty for other names.
std::string packTargetName(const std::string& packName);
// The unpacker's argument text: -r "<pack>" "<jar>".
std::string unpackArguments(const std::string& packPath, const std::string& jarPath);

}  // namespace wendle

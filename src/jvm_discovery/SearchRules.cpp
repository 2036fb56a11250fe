/*
 * Pure rules the runtime search applies: reading the version from -version output and vetting
 * cached versions, splitting ';' lists and typed location lists, choosing between candidates by
 * version, and deriving paths and names from a java.exe or pack file path. The choosers keep the
 * first candidate only when its version is strictly greater, so an equal version goes to the
 * second.
 */
#include "jvm_discovery/SearchRules.h"


#include "base/ConfigKeys.h"
#include "base/Text.h"
#include "fs/PathRules.h"
#include "jvm_discovery/VersionRules.h"

namespace wendle {

std::optional<std::string> versionFromVersionLine(const std::string& line) {
  size_t start = 0;
  // The first matching head sets start; the heads are non-empty, so start stays 0 only when
  // neither matches. "openjdk version \"17.0.2\"" gives 17.0.2.
  for (std::string_view head : {"java version \"", "openjdk version \""})
    if (start == 0 && startsWith(line, head)) start = head.size();
  if (start == 0) return std::nullopt;
  size_t close = line.find('"', start);
  // A line without the closing quotation mark yields no version.
  if (close == std::string::npos) return std::nullopt;
  return line.substr(start, close - start);
}

bool isStorableCacheVersion(const std::string& version) {
  // Whole-string comparison: only these three exact texts are refused, so "1.7.0" passes.
  return version != "1.7." && version != "1.6." && version != "1.5.";
}

bool isUsableCachedVersion(const std::string& version) {
  // Also rejects the failure mark and any value holding a quotation mark.
  return isStorableCacheVersion(version) && version != kFailedVersionMark && version.find('"') == std::string::npos;
}

std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos < list.size()) {
    size_t end = list.find(';', pos);
    if (end == std::string::npos) end = list.size();
    // Empty elements are dropped: "a;;b;" gives "a" and "b".
    if (end > pos) parts.push_back(list.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

std::vector<LocationEntry> splitLocationList(const std::string& list) {
  std::vector<LocationEntry> entries;
  // splitList yields no empty parts, so part[0] exists; it is the type letter and the rest is the
  // text, as "Bx" gives type 'B', text "x".
  for (std::string& part : splitList(list)) entries.push_back({part[0], part.substr(1)});
  return entries;
}

bool isAbsoluteLocationText(const std::string& text) {
  // A drive-letter form "C:..." or a UNC form "\\..." is absolute; text shorter than two bytes is
  // not.
  return text.size() >= 2 && (text[1] == ':' || (text[0] == '\\' && text[1] == '\\'));
}

bool isTriedInRelativePass(const LocationEntry& entry) {
  // 'B' entries always take part; 'A' and 'R' only with relative text; any other type never.
  if (entry.type == 'B') return true;
  if (entry.type == 'A' || entry.type == 'R') return !isAbsoluteLocationText(entry.text);
  return false;
}

std::optional<JvmCandidate> chooseRegistered(const std::optional<JvmCandidate>& javaSoft,
                                             const std::optional<JvmCandidate>& located) {
  if (javaSoft && (!located || isVersionGreater(javaSoft->version, located->version))) return javaSoft;
  return located;
}

std::optional<JvmCandidate> chooseLocated(const std::optional<JvmCandidate>& perUser,
                                          const std::optional<JvmCandidate>& perMachine) {
  if (perUser && (!perMachine || isVersionGreater(perUser->version, perMachine->version))) return perUser;
  return perMachine;
}

void keepGreater(std::optional<JvmCandidate>& best, const JvmCandidate& candidate) {
  // With no best yet, the candidate is compared against an empty version.
  if (isVersionGreater(candidate.version, best ? best->version : std::string())) best = candidate;
}

std::vector<std::string> javaSoftTryOrder(std::vector<std::string> names) {
  // Descending; std::string compares as unsigned bytes, and a prefix sorts
  // first. An insertion sort: a registry key holds a handful of versions, and
  // the executable does not carry std::sort's introsort for them.
  for (size_t i = 1; i < names.size(); ++i)
    for (size_t j = i; j > 0 && names[j - 1] < names[j]; --j) names[j - 1].swap(names[j]);
  return names;
}

// Canonical paths are lower case, a configured or found one need not be.
std::string binDirectoryOf(const std::string& javaExe) {
  std::string directory = withoutJavaExeName(javaExe, NameCase::IgnoreAscii);
  if (!directory.empty()) directory.pop_back();  // the backslash before the name
  return directory;
}

std::string privateJrePathOf(const std::string& javaExe) {
  // For "C:\jdk\bin\java.exe" this gives "C:\jdk\bin\..\jre\bin\java.exe", left unnormalised.
  return withoutJavaExeName(javaExe, NameCase::IgnoreAscii) + "..\\jre\\bin\\java.exe";
}

std::string windowedExePathOf(const std::string& javaExe) {
  // Drops the last four bytes, taken as ".exe": "C:\j\bin\java.exe" gives "C:\j\bin\javaw.exe"; a
  // text under four bytes gives just "w.exe".
  return javaExe.substr(0, javaExe.size() >= 4 ? javaExe.size() - 4 : 0) + "w.exe";
}

std::vector<std::string> jvmVariants(const std::string& preferred) {
  std::vector<std::string> variants;
  // The preferred variant is tried first and may appear again in the fixed list.
  if (!preferred.empty()) variants.push_back(preferred);
  for (const char* v : {"hotspot", "client", "server", "classic", "jrockit"}) variants.push_back(v);
  return variants;
}

std::vector<FailureMessage> failureMessages(JvmSource source) {
  const FailureMessage noJvm{keys::kMsgNoJvm, false, "64"};
  const FailureMessage notLoadable{keys::kMsgJvmNotLoadable, true, nullptr};
  const FailureMessage locationNotLoadable{keys::kMsgJvmLocationNotLoadable, true, nullptr};
  const FailureMessage libraryMissing{keys::kMsgJvmLibraryMissing, false, nullptr};
  // Each source yields the messages that may explain its failure, in a fixed order; None yields
  // only the no-JVM message.
  switch (source) {
    case JvmSource::None:
      return {noJvm};
    case JvmSource::PathSearch:
      return {noJvm, notLoadable, locationNotLoadable, libraryMissing};
    case JvmSource::Location:
      return {locationNotLoadable, libraryMissing};
    case JvmSource::EnvironmentVariable:
      return {notLoadable, locationNotLoadable, libraryMissing};
    case JvmSource::Registry:
      return {libraryMissing};
  }
  // Reached only for a value outside the enumerators.
  return {};
}

std::string packTargetName(const std::string& packName) {
  if (!endsWithName(packName, ".jar.pack", NameCase::IgnoreAscii)) return std::string();
  // Removes ".pack" (5 bytes): "app.jar.pack" gives "app.jar"; a name not ending in ".jar.pack",
  // letter case ignored, gives empty text.
  return packName.substr(0, packName.size() - 5);
}

std::string unpackArguments(const std::string& packPath, const std::string& jarPath) {
  return "-r \"" + packPath + "\" \"" + jarPath + "\"";
}

}  // namespace wendle

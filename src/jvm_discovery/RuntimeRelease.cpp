#include "jvm_discovery/RuntimeRelease.h"

namespace wendle {
namespace {

// The text up to its last separator; empty when it has none.
std::string parentOf(const std::string& path, const LeadBytePredicate& isLead) {
  size_t cut = lastSeparator(path, isLead, false);
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool isJreFolderName(const std::string& name) {
  return name.size() == 3 && (name[0] | 0x20) == 'j' && (name[1] | 0x20) == 'r' && (name[2] | 0x20) == 'e';
}

}  // namespace

std::optional<std::string> versionFromReleaseFile(const std::string& text) {
  std::string runtimeVersion, javaVersion;
  for (size_t pos = 0; pos < text.size();) {
    // '\n', '=' and '"' are below 0x40: never the second byte of a double-byte character.
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string name = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.find('"') != std::string::npos) continue;
    if (name == "JAVA_RUNTIME_VERSION")
      runtimeVersion = value.substr(0, value.find('+'));
    else if (name == "JAVA_VERSION")
      javaVersion = value;
  }
  if (!runtimeVersion.empty()) return runtimeVersion;
  if (!javaVersion.empty()) return javaVersion;
  return std::nullopt;
}

std::string runtimeDirectoryOf(const std::string& javaExe, const LeadBytePredicate& isLead) {
  return parentOf(parentOf(javaExe, isLead), isLead);
}

std::vector<std::string> releaseFilePaths(const std::string& javaExe, const LeadBytePredicate& isLead) {
  std::vector<std::string> paths;
  std::string directory = runtimeDirectoryOf(javaExe, isLead);
  if (directory.empty()) return paths;
  paths.push_back(directory + "\\release");
  std::string parent = parentOf(directory, isLead);
  if (!parent.empty() && isJreFolderName(directory.substr(parent.size() + 1))) paths.push_back(parent + "\\release");
  return paths;
}

}  // namespace wendle

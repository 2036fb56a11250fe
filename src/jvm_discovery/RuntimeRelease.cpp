#include "jvm_discovery/RuntimeRelease.h"

namespace wendle {
namespace {

// The text up to its last separator; empty when it has none.
std::string parentOf(const std::string& path, const LeadBytePredicate& isLead) {
  size_t cut = lastSeparator(path, isLead, false);
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The value of NAME="value" (quotation marks optional) at the start of a line;
// empty when no line names it or the value holds a stray quotation mark. '\n',
// '=' and '"' are below 0x40: never the second byte of a double-byte character.
std::string releaseValue(const std::string& text, const char* name) {
  size_t n = std::char_traits<char>::length(name);
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (pos + n < end && text.compare(pos, n, name) == 0 && text[pos + n] == '=') {
      size_t begin = pos + n + 1;
      if (end > begin && text[end - 1] == '\r') --end;
      if (end - begin >= 2 && text[begin] == '"' && text[end - 1] == '"') {
        ++begin;
        --end;
      }
      std::string value = text.substr(begin, end - begin);
      return value.find('"') == std::string::npos ? value : std::string();
    }
    pos = end + 1;
  }
  return std::string();
}

bool isJreFolderName(const std::string& name) {
  return name.size() == 3 && (name[0] | 0x20) == 'j' && (name[1] | 0x20) == 'r' && (name[2] | 0x20) == 'e';
}

}  // namespace

std::string versionFromReleaseFile(const std::string& text) {
  std::string version = releaseValue(text, "JAVA_RUNTIME_VERSION");
  size_t plus = version.find('+');
  if (plus != std::string::npos) version.resize(plus);
  return version.empty() ? releaseValue(text, "JAVA_VERSION") : version;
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

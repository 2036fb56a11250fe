#include "service/ChildCommandLine.h"

#include <cstring>

namespace wendle {
namespace {
constexpr size_t kServiceNameLimit = 6000;
}

void appendArgument(std::wstring& line, const std::wstring& text) {
  line += L' ';
  if (text.find(L' ') == std::wstring::npos) {
    line += text;
  } else {
    line += L'"';
    line += text;
    line += L'"';
  }
}

std::wstring childCommandLine(const ArgumentVector& hostArguments, const std::wstring& serviceName,
                              const std::vector<std::wstring>& startParameters) {
  std::wstring line;
  if (!hostArguments.empty()) {
    const std::wstring& exe = hostArguments[0];
    line = exe.find(L' ') == std::wstring::npos ? exe : L"\"" + exe + L"\"";
  }
  appendArgument(line, serviceName);
  for (size_t i = 1; i < hostArguments.size(); ++i) appendArgument(line, hostArguments[i]);
  for (const std::wstring& parameter : startParameters) appendArgument(line, parameter);
  appendArgument(line, kChildMarker);
  return line;
}

bool childCommandLineFits(const std::wstring& line) {
  return line.size() < kChildCommandLineLimit;
}

std::string hostServiceName(const char* argument0) {
  if (argument0 == nullptr) return "unknown";
  size_t length = std::strlen(argument0);
  if (length == 0 || length >= kServiceNameLimit) return "unknown";
  return std::string(argument0, length);
}

}  // namespace wendle

/*
 * Builds the command line for the service child and derives the host's service name.
 * appendArgument picks one quoting per argument, and childCommandLine feeds it the executable
 * path, the service name, the host arguments after element 0 and the start parameters in that
 * order, then the child marker.
 */
#include "service/ChildCommandLine.h"

#include <cstring>
#include "base/Text.h"

namespace wendle {
namespace {
constexpr size_t kServiceNameLimit = kTextBufferSize;
}

bool appendArgument(std::wstring& line, const std::wstring& text) {
  const size_t npos = std::wstring::npos;
  bool doubleQuote = text.find(L'"') != npos;
  bool singleQuote = text.find(L'\'') != npos;
  if (doubleQuote && singleQuote) return false;
  wchar_t quote = 0;
  if (doubleQuote) {
    quote = L'\'';
  } else if (singleQuote || text.empty() || text.find(L' ') != npos) {
    quote = L'"';
  }
  if (!line.empty()) line += L' ';
  if (quote) line += quote;
  line += text;
  if (quote) line += quote;
  return true;
}

bool childCommandLine(const std::wstring& exePath, const ArgumentVector& hostArguments,
                      const std::wstring& serviceName, const std::vector<std::wstring>& startParameters,
                      std::wstring& line, std::wstring& refused) {
  // Pointers avoid copying; each points into an argument that outlives this call.
  std::vector<const std::wstring*> arguments = {&exePath, &serviceName};
  for (size_t i = 1; i < hostArguments.size(); ++i) arguments.push_back(&hostArguments[i]);
  for (const std::wstring& parameter : startParameters) arguments.push_back(&parameter);
  line.clear();
  for (const std::wstring* argument : arguments) {
    if (!appendArgument(line, *argument)) {
      refused = *argument;
      // A refused argument leaves line empty, never half built.
      line.clear();
      return false;
    }
  }
  // The marker holds no blank and no quote, so it goes in bare and cannot be refused; the result
  // is not needed.
  appendArgument(line, kChildMarker);
  return true;
}

bool childCommandLineFits(const std::wstring& line) {
  // Strictly less, leaving one place for the terminator: a line of 11999 characters fits, one of
  // 12000 does not.
  return line.size() < kChildCommandLineLimit;
}

std::string hostServiceName(const char* argument0) {
  if (argument0 == nullptr) return "unknown";
  size_t length = std::strlen(argument0);
  if (length == 0 || length >= kServiceNameLimit) return "unknown";
  return std::string(argument0, length);
}

}  // namespace wendle

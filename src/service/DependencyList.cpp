/*
 * Turns the comma-separated dependency setting into the terminated-names list that the Service
 * Control Manager takes.
 */
#include "service/DependencyList.h"

#include "base/ConfigKeys.h"
#include "payload/ConfigStore.h"

namespace wendle {

std::optional<std::string> dependencyListFrom(const std::string& value) {
  if (value.empty()) return std::nullopt;
  std::string list;
  // Each comma becomes at most one terminator, so names and terminators take at most size+1 bytes,
  // plus the final one.
  list.reserve(value.size() + 2);
  size_t start = 0;
  while (start < value.size()) {
    size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    // Empty pieces are skipped: "a,,b," gives a, terminator, b, terminator, then the final
    // terminator.
    if (comma > start) {
      list.append(value, start, comma - start);
      list.push_back('\0');
    }
    start = comma + 1;
  }
  list.push_back('\0');
  return list;
}

std::optional<std::string> buildDependencyList() {
  return dependencyListFrom(getConfigString(keys::kServiceDependencies, kTextBufferSize));
}

}  // namespace wendle

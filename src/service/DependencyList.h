// The dependency list handed to the Service Control Manager when the service
// is installed: the comma-separated service names of settings key 149 as a
// list of terminated names followed by one more terminator.
#pragma once

#include <optional>
#include <string>

namespace wendle {

// The list for a comma-separated value: runs of commas count as one separator,
// leading and trailing commas give nothing, blanks stay part of the names. The
// result holds every name with its terminator, then one more terminator (so a
// value of commas only gives a list of two terminators counting the string's
// own). nullopt for an empty value: the service then has no dependencies.
// Sized by the value, whatever its length.
std::optional<std::string> dependencyListFrom(const std::string& value);

// dependencyListFrom applied to settings key 149 (read with the 6000-byte limit).
std::optional<std::string> buildDependencyList();

}  // namespace wendle

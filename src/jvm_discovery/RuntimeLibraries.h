// Which libraries of a Java runtime's bin folder are loaded, by full path,
// before its jvm.dll, so that jvm.dll takes the C runtime it needs from its own
// runtime and not from whatever the library search would find first; and
// which PATH folders the search for java.exe may look in.
#pragma once

#include <string>
#include <vector>

namespace wendle {

// From the file names in a bin folder: msvcr*.dll, then vcruntime140.dll, then
// any other vcruntime*.dll, then msvcp*.dll; in the given order within each
// group. Letter case does not matter.
std::vector<std::string> cRuntimeLoadOrder(const std::vector<std::string>& names);
// The group of one file name in that order (0 to kCRuntimeLoadGroups - 1), or
// -1 for a file that is not loaded ahead of jvm.dll.
constexpr int kCRuntimeLoadGroups = 4;
int cRuntimeLoadGroup(const std::string& name);

// PATH's elements that are absolute paths, in order: the search for java.exe
// never looks in the current directory, which an empty or relative element names.
std::vector<std::string> absolutePathElements(const std::string& pathValue);

}  // namespace wendle

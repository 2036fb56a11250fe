// The command line with which the service host starts its child: the
// executable path, the service name, the host's own further arguments, the
// start parameters and the child marker, split again by the child with the
// launcher's own rules (blanks separate, double and single quotes group and
// vanish, no escapes). Every argument is quoted so that the child's split
// gives it back exactly, or the line is refused.
#pragma once

#include <string>
#include <vector>

#include "base/CommandLine.h"

namespace wendle {

// The child's command line must fit a buffer of this many characters,
// terminator included.
constexpr size_t kChildCommandLineLimit = 12000;

// The last argument that makes a process the service child.
constexpr const wchar_t* kChildMarker = L"__sdx_restart";

// Appends the text so that splitCommandLine gives it back as one argument:
// bare when it holds no blank and no quote; in double quotes when it is empty
// or holds a blank or a single quote; in single quotes when it holds a double
// quote. A text holding both quote kinds has no such form: false, and the
// line is left as it was. A blank goes before the text unless the line is empty.
bool appendArgument(std::wstring& line, const std::wstring& text);

// exePath: the executable's own path; hostArguments: the host's own command
// line split (element 0, the program path as the host was started, is left
// out). False when an argument has no quoted form; refused then receives it.
bool childCommandLine(const std::wstring& exePath, const ArgumentVector& hostArguments,
                      const std::wstring& serviceName, const std::vector<std::wstring>& startParameters,
                      std::wstring& line, std::wstring& refused);

// True when the line and its terminator fit kChildCommandLineLimit.
bool childCommandLineFits(const std::wstring& line);

// The name the host runs under: the dispatcher's argument 0 when it is there,
// not empty and shorter than 6000 characters, else "unknown".
std::string hostServiceName(const char* argument0);

}  // namespace wendle

// The command line with which the service host starts its child: the
// executable path, the service name, the host's own further arguments, the
// start parameters and the child marker, split again by the child with the
// launcher's own rules (blanks separate, double quotes group, no escapes).
#pragma once

#include <string>
#include <vector>

#include "launcher/CommandLine.h"

namespace wendle {

// The child's command line must fit a buffer of this many characters,
// terminator included.
constexpr size_t kChildCommandLineLimit = 12000;

// The last argument that makes a process the service child.
constexpr const wchar_t* kChildMarker = L"__sdx_restart";

// Appends a blank and the text, in double quotes when the text holds a blank.
void appendArgument(std::wstring& line, const std::wstring& text);

// hostArguments: the host's own command line split (element 0 is the
// executable path, put first and quoted when it holds a blank).
std::wstring childCommandLine(const ArgumentVector& hostArguments, const std::wstring& serviceName,
                              const std::vector<std::wstring>& startParameters);

// True when the line and its terminator fit kChildCommandLineLimit.
bool childCommandLineFits(const std::wstring& line);

// The name the host runs under: the dispatcher's argument 0 when it is there,
// not empty and shorter than 6000 characters, else "unknown".
std::string hostServiceName(const char* argument0);

}  // namespace wendle

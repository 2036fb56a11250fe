// The service's entries in the Application event log. /install registers the
// service name as an event source whose messages this executable carries (its
// message table holds one message that is the entry's text itself), /uninstall
// removes it, and under a service the host and its child write their failures
// under the name the service runs under. None of it prints anything or stops
// what it serves: a failure goes to the diagnostic log only.
#pragma once

#include <string>

namespace wendle {

// Whether path names this executable: compared in long form and without
// regard to case (the manager may hold an 8.3 path).
bool namesThisExecutable(const std::string& path);

// Registers serviceName as an event source naming this executable, unless a
// source of that name exists that does not name it (another program's).
void registerEventSource();
// Removes serviceName's event source when it names this executable.
void removeEventSource();

// From here on every failure this process shows is also reported under source.
// Called before the process starts any thread of its own that could report.
void reportFailuresUnder(const std::wstring& source);

// The reporter: an error entry under source with text as its description.
void writeEventLogEntry(const std::wstring& source, const std::wstring& text);

}  // namespace wendle

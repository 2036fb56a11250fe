// The launch steps that launchApplication calls after extraction, in order.
// Each is implemented by its own subsystem (jvm_discovery, instance, windows,
// service); a Pending*.cpp file there stands in until the subsystem is built.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "launcher/CommandLine.h"
#include "windows/VmOptions.h"

namespace wendle {

// Puts the configured native library directories in front of PATH.
void setNativeLibraryPath();
// Returns when this instance may run; ends the launcher with 0 otherwise.
void checkSingleInstance();
// Finds a Java runtime and loads its library; false after its messages were shown.
bool LoadDLL();
// Creates the JVM and calls the Java-side main; false when either failed.
bool launchJvm(ArgumentVector& arguments, bool destroyAfterMain);
// The VM options and main arguments launchJvm would pass, without creating the
// VM; false after a failure's message was shown.
bool assembleLaunch(const ArgumentVector& arguments, VmOptionList& options,
                    std::vector<std::u16string>& mainArguments);
// Answers every console control event as handled.
BOOL WINAPI consoleControlHandler(DWORD event);

}  // namespace wendle

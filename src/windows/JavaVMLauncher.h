// Room windows (above payload; uses instance, never the reverse): the JVM
// launch: variable expansion, option files and option assembly, JVM creation
// and the call of the Java-side main.
//
// Running the Java application in this process: the launch system properties,
// JVM creation through the invocation interface, the splash settings, the
// main-method argument protocol and the call of the Java-side launcher class.
//
// Everything here speaks to the VM only through our JNI declarations, so it
// runs against a real JVM on the host as well (tests/jni-native). The Windows
// step launchJvm (win/JavaVMLauncher.cpp) gathers the inputs and ends the
// launcher on the failures returned here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/CommandLine.h"
#include "windows/Jni.h"
#include "windows/JvmLibrary.h"
#include "windows/VmOptions.h"

namespace wendle {

// Set by a successful createJvm; all calls go through this one environment.
extern jni::JavaVM* javaVm;
extern jni::JNIEnv* jniEnv;

// What the launch system properties need from the system.
struct LaunchPropertyInputs {
  std::string semaphoreName;   // empty when the guard set none
  std::string modulePath;      // the launcher's narrow path
  std::string path;            // the current PATH
  bool manpathSet = false;     // MANPATH in the C runtime's environment
  unsigned consoleCodepage = 0;
};

// The launch system properties in their fixed order (flavour, service flag,
// extraction directory and position from the process state). The library path
// holds the whole PATH.
std::vector<std::string> launchSystemProperties(const LaunchPropertyInputs& in);

// The argument array of the Java-side main method, in UTF-16.
std::vector<std::u16string> buildMainArguments(LaunchSystem& system, const ArgumentVector& arguments);

// UTF-16 units of a wide text (wchar_t is 32 bits on Linux).
std::u16string toUtf16(const std::wstring& text);

// The Java-side launcher class for the flavour, "." turned into "/".
std::string launcherClassName();

// The error shown when JNI_CreateJavaVM returned code: message 3010 (or its
// built-in text) with the runtime's home and the code.
std::wstring vmNotCreatedText(LaunchSystem& system, int32_t code);

// Assembles the options and calls entry; true on JNI_OK (javaVm, jniEnv set).
// failure is set when the assembly ended the launch or the VM was not created.
bool createJvm(LaunchSystem& system, CreateJavaVMFunction entry, const std::vector<std::string>& properties,
               const ArgumentVector& arguments, std::optional<LaunchFailure>& failure);

// True when no exception is pending; otherwise logs its text (its toString:
// the class name, then the message), gives it to thrown when that is set, prints
// its trace (printTrace), clears it and returns false.
bool describeJavaException(bool printTrace, std::wstring* thrown = nullptr);

// Calls WinLauncher.initAwtSplashConfig with the splash settings (keys 108 and 10123 set).
void passSplashSettings();

// Common.initFromLauncher(flag); true when the method was found and called.
bool callInitFromLauncher(bool flag);

// The first-run check of the strandix flavour; true when the launch may go on.
bool checkFirstRun(LaunchSystem& system, std::optional<LaunchFailure>& failure);

// Calls the launcher class's main; false when an exception ended it or a
// failure (set) ends the launcher.
bool invokeMain(LaunchSystem& system, const ArgumentVector& arguments, std::optional<LaunchFailure>& failure);

// The whole sequence: create, splash, helper library, main, destroy. False
// when creation or main failed; failure is set when the launcher must end
// with a message of its own.
bool runJvm(LaunchSystem& system, CreateJavaVMFunction entry, const std::vector<std::string>& properties,
            const ArgumentVector& arguments, bool destroyAfterMain, std::optional<LaunchFailure>& failure);

}  // namespace wendle

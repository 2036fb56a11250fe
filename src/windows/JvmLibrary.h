// The entry point of the loaded Java runtime library, handed from the runtime
// search (which loads jvm.dll and resolves JNI_CreateJavaVM) to JVM creation.
#pragma once

#include <cstdint>

namespace wendle {

// JNI_CreateJavaVM(JavaVM** vm, JNIEnv** env, JavaVMInitArgs* args); returns 0 on success.
// x86-64 Windows has a single calling convention, so no JNICALL is needed.
using CreateJavaVMFunction = int32_t (*)(void** vm, void** env, void* initArgs);

// Null until the search resolved the entry of the accepted runtime's jvm.dll;
// set once, on the main thread, and kept for the life of the process.
extern CreateJavaVMFunction createJavaVMEntry;

}  // namespace wendle

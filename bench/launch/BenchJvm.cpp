// jvm.dll for the launch benchmark: its JNI_CreateJavaVM marks the moment the
// launcher hands over to the Java runtime and ends the process there.
#include "Stamp.h"

extern "C" __declspec(dllexport) int JNI_CreateJavaVM(void**, void**, void*) { stampAndExit(); }

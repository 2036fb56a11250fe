// A jvm.dll that imports the stand-in C runtime library (msvcr990.dll), as a
// real runtime's jvm.dll imports its C runtime: it loads only when the loader
// finds that library, and takes whichever copy is loaded or found first.
extern "C" __declspec(dllimport) int standinCrtMark();

extern "C" __declspec(dllexport) int JNI_CreateJavaVM(void**, void**, void*) { return standinCrtMark() == 990 ? -1 : -2; }

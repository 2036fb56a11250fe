// A library with a C runtime's name pattern (msvcr990.dll: no real runtime and
// no Wine built-in has that name), so that the loading tests can see which
// copy a runtime's jvm.dll ends up with.
extern "C" __declspec(dllexport) int standinCrtMark() { return 990; }

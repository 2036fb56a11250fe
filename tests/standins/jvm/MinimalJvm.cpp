// A minimal stand-in for a Java runtime's jvm.dll: it exports JNI_CreateJavaVM
// (which refuses to create anything) and, when WENDLE_STANDIN_JVM_RECORD names
// a file, appends "loaded <path of this library>" to it on load.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) int JNI_CreateJavaVM(void**, void**, void*) { return -1; }

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  static wchar_t record[32768];
  DWORD n = GetEnvironmentVariableW(L"WENDLE_STANDIN_JVM_RECORD", record, 32768);
  if (n == 0 || n >= 32768) return TRUE;
  static wchar_t self[32768];
  DWORD len = GetModuleFileNameW(module, self, 32768);
  static char utf8[4 * 32768];
  int bytes = WideCharToMultiByte(CP_UTF8, 0, self, static_cast<int>(len), utf8, sizeof utf8, nullptr, nullptr);
  if (FILE* f = _wfopen(record, L"ab")) {
    std::fprintf(f, "loaded %.*s\n", bytes, utf8);
    std::fclose(f);
  }
  return TRUE;
}

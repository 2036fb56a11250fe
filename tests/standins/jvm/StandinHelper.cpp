// A stand-in for the application's helper library (sdxinst.dll): it exports
// registerNatives and records the call in the stand-in JVM's record file
// ("registerNatives"). With the word register-fails in WENDLE_STANDIN_JVM it
// reports failure. A library without the export is any other DLL renamed.
#include <windows.h>

#include <cstdint>

#include "Record.h"

extern "C" __declspec(dllexport) uint8_t registerNatives(void* env, HMODULE module, void* logError) {
  standin::record(std::string("registerNatives") + (env != nullptr ? " env" : " null") +
                  (module != nullptr ? " module" : " null") + (logError != nullptr ? " logError" : " null"));
  return standin::behaviour("register-fails") ? 0 : 1;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH * 4);
    standin::record("loaded " + standin::utf8FromWide(path, static_cast<int>(n)));
  }
  return TRUE;
}

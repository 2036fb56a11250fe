// The end point of a launch measurement: writes the performance counter's
// value (8 bytes) to the file named by WENDLE_BENCH_STAMP, then ends the
// process at once. The counter is system-wide, so the benchmark compares it
// with its own reading taken just before CreateProcessW.
#pragma once

#include <windows.h>

[[noreturn]] inline void stampAndExit() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  wchar_t path[MAX_PATH + 1];
  DWORD n = GetEnvironmentVariableW(L"WENDLE_BENCH_STAMP", path, MAX_PATH + 1);
  if (n > 0 && n <= MAX_PATH) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      DWORD done = 0;
      WriteFile(h, &now.QuadPart, sizeof now.QuadPart, &done, nullptr);
      CloseHandle(h);
    }
  }
  ExitProcess(0);
}

// Timed starts for the launch benchmarks: a program started with
// CreateProcessW, its standard handles on the null device, timed from just
// before CreateProcessW to the stamp its runtime (or the empty program) writes,
// or to its exit when it never hands over; and series of such samples.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Sample {
  double ms = 0;
  bool handedOver = false;  // the end point was reached (not only the process end)
  DWORD exitCode = 0;
};

inline std::string narrow(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

inline std::wstring fullPath(const std::wstring& p) {
  wchar_t buf[MAX_PATH * 4];
  DWORD n = GetFullPathNameW(p.c_str(), MAX_PATH * 4, buf, nullptr);
  return n > 0 && n < MAX_PATH * 4 ? std::wstring(buf, n) : p;
}

inline double toMs(LONGLONG ticks) {
  static LARGE_INTEGER f = [] {
    LARGE_INTEGER v;
    QueryPerformanceFrequency(&v);
    return v;
  }();
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(f.QuadPart);
}

// Empties dir: the logs, reserved names and extraction directories of the runs.
inline void emptyDir(const std::wstring& dir) {
  WIN32_FIND_DATAW e;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &e);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = e.cFileName, path = dir + L"\\" + name;
    if (name == L"." || name == L"..") continue;
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      emptyDir(path);
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  } while (FindNextFileW(h, &e));
  FindClose(h);
}

// Starts exe with its standard handles on the null device and waits for it;
// the environment is this process's own.
inline bool runOnce(const std::wstring& exe, const std::wstring& args, const std::wstring& stampFile, Sample& s) {
  DeleteFileW(stampFile.c_str());
  static HANDLE nul = [] {
    SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING,
                       0, nullptr);
  }();
  std::wstring cmd = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdOutput = si.hStdError = nul;
  PROCESS_INFORMATION pi{};
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "cannot start %ls (%lu)\n", exe.c_str(), GetLastError());
    return false;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  LARGE_INTEGER end;
  QueryPerformanceCounter(&end);
  GetExitCodeProcess(pi.hProcess, &s.exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  LONGLONG stamp = 0;
  HANDLE h = CreateFileW(stampFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD got = 0;
  if (h != INVALID_HANDLE_VALUE) {
    ReadFile(h, &stamp, sizeof stamp, &got, nullptr);
    CloseHandle(h);
  }
  s.handedOver = got == sizeof stamp;
  s.ms = toMs((s.handedOver ? stamp : end.QuadPart) - start.QuadPart);
  return true;
}

inline void emptyVersionCache() { RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\brackwater\\wendle\\jvms"); }

struct Series {
  const char* name;
  std::vector<Sample> samples;
  // The q-quantile (0 to 1) of the samples, interpolated between neighbours.
  double quantile(double q) const {
    std::vector<double> v;
    for (const Sample& s : samples) v.push_back(s.ms);
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
  }
  double median() const { return quantile(0.5); }
  bool allHandedOver() const {
    return std::all_of(samples.begin(), samples.end(), [](const Sample& s) { return s.handedOver; });
  }
};

}  // namespace bench

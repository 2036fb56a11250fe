// wendlegen.exe's entry: the command line as UTF-16, converted to the narrow text
// of the file functions. The manifest makes that UTF-8 (Windows 10 1903 and later),
// so every path converts; on older systems a path outside the ANSI code page is
// refused instead of being turned into a different name.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int wendlegenMain(int argc, char** argv);

namespace {

bool narrow(const wchar_t* wide, std::string& out) {
  UINT codePage = AreFileApisANSI() ? GetACP() : GetOEMCP();
  int length = static_cast<int>(wcslen(wide));
  out.clear();
  if (length == 0) return true;
  BOOL lossy = FALSE;
  // Best-fit mappings and default characters would name another file; UTF-8 takes neither flag.
  DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL* usedDefault = codePage == CP_UTF8 ? nullptr : &lossy;
  int n = WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, usedDefault);
  DWORD err = GetLastError();
  if (n <= 0 || lossy) {
    std::fprintf(stderr, "wendlegen: error: an argument cannot be written in code page %u (%lu)\n", codePage,
                 static_cast<unsigned long>(n <= 0 ? err : 0));
    return false;
  }
  out.resize(static_cast<size_t>(n));
  n = WideCharToMultiByte(codePage, flags, wide, length, &out[0], n, nullptr, usedDefault);
  err = GetLastError();
  if (n <= 0 || lossy) {
    std::fprintf(stderr, "wendlegen: error: an argument cannot be written in code page %u (%lu)\n", codePage,
                 static_cast<unsigned long>(err));
    return false;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** wargv) {
  std::vector<std::string> args(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    if (!narrow(wargv[i], args[static_cast<size_t>(i)])) return 1;
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return wendlegenMain(argc, argv.data());
}

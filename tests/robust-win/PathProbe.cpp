// Prints what the path functions report for this executable, one "name=value"
// line each, in UTF-8 (narrow values converted with the file functions' code
// page). The path tests copy it to folders and names outside ASCII and run it.
#include <windows.h>

#include <cstdio>
#include <string>

#include "fs/Paths.h"

namespace {

// Sizes the result first, then converts into it; a failed or empty conversion gives an empty
// string.
std::string utf8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

void line(const char* name, const std::wstring& value) { std::printf("%s=%s\n", name, utf8(value).c_str()); }
void line(const char* name, const std::string& narrow) { line(name, wendle::toWide(narrow)); }
// Booleans print as 1 or 0, which the path test compares as text.
void line(const char* name, bool value) { std::printf("%s=%d\n", name, value ? 1 : 0); }

// Goes through the narrow API, so it checks that the narrow path works in the current code page.
bool isDirectoryA(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

int main() {
  using namespace wendle;
  // The code page is printed first so the path test can check that it ran in the one it asked for.
  std::printf("acp=%u\n", GetACP());
  line("modulePath", getModulePath());
  line("modulePathW", getModulePathW());
  line("modulePathOpens", GetFileAttributesA(getModulePath().c_str()) != INVALID_FILE_ATTRIBUTES);
  line("exeDirectory", exeDirectory());
  line("exeDirectoryIsDirectory", isDirectoryA(exeDirectory()));
  // Prints 1 when the narrow module path begins with the narrow directory, that is, when the
  // directory was cut at a real backslash.
  line("exeDirectoryIsPrefix", getModulePath().compare(0, exeDirectory().size(), exeDirectory()) == 0);
  line("exeDirectoryW", exeDirectoryW());
  line("resolvePath", resolvePath("lib\\a.jar", nullptr));
  // The relative name is resolved against the base file's folder; the path test expects the
  // probe's folder followed by sub\b.txt.
  line("resolvePathBase", resolvePath("b.txt", (exeDirectory() + "sub\\base.vmoptions").c_str()));
  line("resolvePathW", resolvePathW(L"lib\\a.jar", false, nullptr));
  line("resolvePathWBase", resolvePathW(L"b.txt", false, (exeDirectoryW() + L"sub\\base.vmoptions").c_str()));
  // The text passed has doubled backslashes; the path test expects them back single, as C:\x\y.
  line("resolveAbsolute", resolvePath("C:\\\\x\\\\y", nullptr));
  // Resolved against the current directory. The path test expects the parent folder lower-cased,
  // followed by up\x.jar, while the keep flag on the next line leaves the case as given.
  line("fullPath", getFullPath("..\\Up\\X.Jar", false));
  line("fullPathKeep", getFullPath("..\\Up\\X.Jar", true));
  line("fullPathW", getFullPathW(L"..\\Up\\X.Jar", false, false));
  line("rootExists", fileExists("C:\\") && fileExists("C:\\.") && fileExistsW(L"Z:\\.\\."));
  line("selfExists", fileExists(getModulePath()) && fileExistsW(getModulePathW()));
  line("wildcardExists", fileExistsW(exeDirectoryW() + L"*.exe"));
  line("missingExists", fileExists(exeDirectory() + "missing.txt"));
  return 0;
}

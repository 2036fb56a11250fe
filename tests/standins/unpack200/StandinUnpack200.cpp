// A stand-in for a Java runtime's unpack200.exe: appends its command line to
// "unpack200.txt" beside itself, copies the packed file's bytes to the jar
// and, given -r, removes the packed file, as the real tool does. A file
// "unpack200.exit" beside it makes it a broken tool: it writes nothing and
// exits with the number that file holds.
// Usage: unpack200.exe [-r] <packed file> <jar>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  char path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string log(path, n);
  std::string folder = log.substr(0, log.find_last_of('\\') + 1);
  log = folder + "unpack200.txt";
  if (FILE* f = std::fopen(log.c_str(), "ab")) {
    std::fprintf(f, "%s\n", GetCommandLineA());
    std::fclose(f);
  }
  if (FILE* f = std::fopen((folder + "unpack200.exit").c_str(), "rb")) {
    int code = 0;
    if (std::fscanf(f, "%d", &code) != 1) code = 1;
    std::fclose(f);
    return code;
  }
  int i = 1;
  bool remove = false;
  if (i < argc && std::strcmp(argv[i], "-r") == 0) {
    remove = true;
    ++i;
  }
  if (argc - i != 2) return 2;
  if (!CopyFileA(argv[i], argv[i + 1], FALSE)) return 3;
  if (remove) DeleteFileA(argv[i]);
  return 0;
}

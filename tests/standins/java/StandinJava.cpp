// A stand-in for a Java runtime's java.exe, as the launcher runs it for its
// version. Beside itself it reads "java.cfg", which the test writes:
//   line 1: the first line to print on standard error (default:
//           java version "1.8.0_66"); "\n" in it starts a further line
//   line 2: the exit code (default 0)
//   line 3: milliseconds to sleep before printing (default 0)
// Every run appends its command line as one line to "runs.txt" beside itself,
// so a test can count runs and see how it was started.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string ownDirectory() {
  char path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n);
  size_t slash = p.find_last_of('\\');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string readLine(FILE* f) {
  std::string line;
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int main() {
  std::string dir = ownDirectory();
  if (FILE* runs = std::fopen((dir + "runs.txt").c_str(), "ab")) {
    std::fprintf(runs, "%s\n", GetCommandLineA());
    std::fclose(runs);
  }
  std::string first = "java version \"1.8.0_66\"";
  int exitCode = 0;
  unsigned long delay = 0;
  if (FILE* cfg = std::fopen((dir + "java.cfg").c_str(), "rb")) {
    first = readLine(cfg);
    std::string code = readLine(cfg), wait = readLine(cfg);
    if (!code.empty()) exitCode = std::atoi(code.c_str());
    if (!wait.empty()) delay = std::strtoul(wait.c_str(), nullptr, 10);
    std::fclose(cfg);
  }
  if (delay) Sleep(delay);
  for (size_t pos; (pos = first.find("\\n")) != std::string::npos;) first.replace(pos, 2, "\n");
  std::fprintf(stderr, "%s\n", first.c_str());
  std::fprintf(stderr, "Stand-in Runtime Environment\n");
  return exitCode;
}

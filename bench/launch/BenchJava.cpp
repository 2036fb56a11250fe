// java.exe for the launch benchmark: answers -version as a runtime does, on
// standard error, so that the launcher can validate the runtime (cold cache).
#include <cstdio>

int main() {
  std::fputs("java version \"17.0.2\"\n", stderr);
  return 0;
}

// A process that an application started and forgot: it sleeps until it is ended.
#include <windows.h>

int main() {
  Sleep(INFINITE);
  return 0;
}

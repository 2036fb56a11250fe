// The embedded-name rule: whatever it accepts stays one level below the
// extraction directory.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzInput.h"
#include "payload/EmbeddedNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wendle;
  fuzz::Input in(data, size);
  std::string name = in.restNarrow();
  if (!isAcceptedEmbeddedName(name)) return 0;
  if (name.empty() || name[0] == '\\' || name.find(':') != std::string::npos || name.find('/') != std::string::npos)
    std::abort();
  // No component is empty or made of dots and blanks only, and there are at most two.
  size_t start = 0;
  int components = 0;
  for (;;) {
    size_t end = name.find('\\', start);
    std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part.find_first_not_of(". ") == std::string::npos) std::abort();
    ++components;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (components > 2) std::abort();
  return 0;
}

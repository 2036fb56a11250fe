// The narrow command tail and its command word.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "launcher/Dispatch.h"

// commandTail may keep or shorten the line but never lengthen it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wendle;
  fuzz::Input in(data, size);
  std::string line = in.restNarrow();
  std::string tail = commandTail(line);
  if (tail.size() > line.size()) std::abort();
  CommandWord word = parseCommandTail(tail);
  if (word.name.size() > tail.size()) std::abort();
  // Parsing the whole line too feeds the parser input that commandTail would otherwise have cut
  // away.
  parseCommandTail(line);
  return 0;
}

// The PE header walk that finds the payload, over arbitrary file bytes: it
// either positions the source inside (or at the end of) the file or fails.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "payload/ByteSource.h"
#include "payload/PayloadReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wendle;
  MemoryByteSource source(std::vector<uint8_t>(data, data + size));
  PayloadReader reader(source);
  if (reader.seekToPayload()) {
    int32_t magic = 0;
    reader.readInt(magic);
  } else if (reader.failure() == nullptr) {
    std::abort();
  }
  return 0;
}

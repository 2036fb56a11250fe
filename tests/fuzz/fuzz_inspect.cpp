// wendlegen inspect on arbitrary files: read, listed, shown as JSON and as a
// configuration, never a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "Inspect.h"
#include "payload/ByteSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wendle::MemoryByteSource source(std::vector<uint8_t>(data, data + size));
  wendle::gen::InspectedPayload payload;
  std::string error;
  if (wendle::gen::readPayload(source, size, payload, error)) {
    wendle::gen::formatListing(payload);
    wendle::gen::formatJson(payload);
    wendle::gen::formatConfiguration(payload);
  }
  return 0;
}

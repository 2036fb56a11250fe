// The generator's configuration loading: any text parses or fails with a
// located error, never an abort.
#include <cstdint>
#include <string>

#include "Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  wendle::payload::Payload out;
  wendle::gen::Diagnostic error;
  wendle::gen::parseConfiguration(text, "fuzz.toml", "/nonexistent-fuzz-dir", out, error);
  return 0;
}

// The configuration block over a memory source: any bytes load or fail with
// one of the reader's fixed texts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "payload/ByteSource.h"
#include "payload/ConfigStore.h"
#include "payload/PayloadReader.h"

namespace {
// Handed to loadConfigurationFrom as the locale source; a fixed value keeps runs repeatable.
std::string locale() { return "de_CH"; }

// Ignores every callback, so only readConfigBlock's own walk over the bytes is exercised.
class Nothing : public wendle::ConfigBlockVisitor {
 public:
  void setting(int32_t, std::string&&) override {}
  void message(int32_t, std::wstring&&) override {}
  void section(const std::string&) override {}
  void sectionEntry(int32_t, std::wstring&&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wendle;
  {
    MemoryByteSource source(std::vector<uint8_t>(data, data + size));
    PayloadReader reader(source);
    ConfigStore store;
    std::wstring error;
    bool ok = loadConfigurationFrom(reader, store, locale, error);
    // Failures must use the reader's fixed prefix.
    if (!ok && error.rfind(L"Internal Error: ", 0) != 0) std::abort();
    if (ok && !error.empty()) std::abort();
  }
  {
    // A fresh source and reader, so this pass also starts at the first byte.
    MemoryByteSource source(std::vector<uint8_t>(data, data + size));
    PayloadReader reader(source);
    Nothing visitor;
    uint32_t end = 0;
    std::wstring error;
    // On success, end may not point past the input's last byte.
    if (readConfigBlock(reader, visitor, end, error) && end > size) std::abort();
  }
  return 0;
}

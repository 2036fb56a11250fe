// The PE header walk over damaged headers: offsets that overflow 32 bits or
// point before the file fail on the next read with the reader's own text,
// never read from another place (run under UBSan, an overflow fails the test).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "payload/ByteSource.h"
#include "payload/PayloadReader.h"
#include "support/LogCapture.h"

namespace wendle {
namespace {

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A header with one section whose raw data ends at 0x200, then a payload
// starting with 4 bytes 'PAYL'.
std::vector<uint8_t> header(uint32_t lfanew, uint32_t rawSize, uint32_t rawOffset) {
  std::vector<uint8_t> b(0x200, 0);
  put32(b, 60, lfanew);
  // The fields the walk reads when e_lfanew is 64 (also read at offset 64 by a
  // reader that ignores a refused seek and stays after e_lfanew).
  put16(b, 64 + 6, 1);
  put16(b, 64 + 20, 0);
  size_t table = 64 + 24;  // the only (last) section header
  put32(b, table + 16, rawSize);
  put32(b, table + 20, rawOffset);
  const char tail[] = "PAYL";
  b.insert(b.end(), tail, tail + 4);
  return b;
}

struct HeaderCase {
  const char* what;
  uint32_t lfanew, rawSize, rawOffset;
  const wchar_t* failure;  // nullptr: the payload is found
};

TEST(DamagedHeader, OffsetsOutsideThe32BitPositionsFailOnTheNextRead) {
  test::LogCapture log;
  const HeaderCase cases[] = {
      {"sound header", 64, 0x100, 0x100, nullptr},
      {"e_lfanew at the signed limit", 0x7FFFFFFF, 0x100, 0x100, L"Internal Error: readShort"},
      {"negative e_lfanew", 0x80000000u, 0x100, 0x100, L"Internal Error: readShort"},
      {"e_lfanew of -16", 0xFFFFFFF0u, 0x100, 0x100, L"Internal Error: readShort"},
      {"negative raw data offset", 64, 0x300, 0xFFFFFF00u, L"Internal Error: readInt"},
      {"raw data end past 2 GiB", 64, 0x7FFFFFFF, 0x7FFFFFFF, L"Internal Error: readInt"},
      {"negative raw data size", 64, 0x80000000u, 0x80000200u, L"Internal Error: readInt"},
  };
  for (const auto& c : cases) {
    MemoryByteSource source(header(c.lfanew, c.rawSize, c.rawOffset));
    PayloadReader reader(source);
    bool found = reader.seekToPayload();
    int32_t first = 0;
    if (found) found = reader.readInt(first);
    if (c.failure == nullptr) {
      ASSERT_TRUE(found) << c.what;
      EXPECT_EQ(first, 0x4C594150) << c.what;  // "PAYL"
    } else {
      EXPECT_FALSE(found) << c.what;
      ASSERT_NE(reader.failure(), nullptr) << c.what;
      EXPECT_STREQ(reader.failure(), c.failure) << c.what;
    }
  }
}

// The same contract for every source: after a refused seek, a read fails even
// though the previous position was readable.
TEST(DamagedHeader, ANegativeSeekMakesTheNextReadFail) {
  MemoryByteSource source(std::vector<uint8_t>(64, 7));
  uint8_t b[4];
  uint32_t got = 0, err = 0;
  source.seek(8);
  source.seek(-4);
  EXPECT_FALSE(source.read(b, 4, got, err));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(err, 131u);
  source.seek(60);
  EXPECT_TRUE(source.read(b, 4, got, err));
  EXPECT_EQ(got, 4u);
}

}  // namespace
}  // namespace wendle

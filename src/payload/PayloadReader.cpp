/*
 * Reads the payload's primitive values from a ByteSource. Each typed read goes through readExact,
 * decodes little-endian bytes, and on failure logs and records the first error text through fail.
 * Strings read their length with readInt and their body with readBytes, in slices. seekToPayload
 * walks the PE headers with seekTo to leave the source just after the last section's raw data.
 */
#include "payload/PayloadReader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/Log.h"
#include "payload/PayloadFormat.h"

namespace wendle {
namespace {
// Strings are read in slices so that a damaged length field fails on the short
// read instead of reserving gigabytes first.
constexpr uint32_t kStringSlice = 1u << 20;

// Builds the value from the last byte down, so b = {0x34, 0x12} gives 0x1234.
uint64_t littleEndian(const uint8_t* b, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}
}  // namespace

bool PayloadReader::fail(const wchar_t* text) {
  // Only the first failure's text is kept; later failures still return false.
  if (failure_ == nullptr) failure_ = text;
  return false;
}

bool PayloadReader::readExact(void* dest, uint32_t size, uint32_t& got, uint32_t& lastError) {
  bool ok = source_.read(dest, size, got, lastError);
  // A read that the source reports as successful but that is shorter than size still counts as a
  // failure.
  return ok && got >= size;
}

bool PayloadReader::readLong(int64_t& value) {
  uint8_t b[8];
  uint32_t got = 0, err = 0;
  if (!readExact(b, 8, got, err)) {
    logMessage("error %d\n", static_cast<int>(err));
    return fail(L"Internal Error: readLong");
  }
  value = static_cast<int64_t>(littleEndian(b, 8));
  return true;
}

bool PayloadReader::readInt(int32_t& value) {
  uint8_t b[4];
  uint32_t got = 0, err = 0;
  if (!readExact(b, 4, got, err)) {
    logMessage("error %d %d\n", static_cast<int>(err), static_cast<int>(got));
    return fail(L"Internal Error: readInt");
  }
  // Going through uint32_t keeps the bit pattern, so FF FF FF FF reads as -1.
  value = static_cast<int32_t>(static_cast<uint32_t>(littleEndian(b, 4)));
  return true;
}

bool PayloadReader::readShort(int16_t& value) {
  uint8_t b[2];
  uint32_t got = 0, err = 0;
  if (!readExact(b, 2, got, err)) {
    logMessage("error %d\n", static_cast<int>(err));
    return fail(L"Internal Error: readShort");
  }
  value = static_cast<int16_t>(static_cast<uint16_t>(littleEndian(b, 2)));
  return true;
}

bool PayloadReader::readBytes(std::string& out, int64_t count) {
  out.clear();
  while (static_cast<int64_t>(out.size()) < count) {
    // The string grows by at most kStringSlice bytes per step, so a damaged length near 2 GiB
    // fails at the first short slice instead of resizing to the full length up front.
    uint32_t want = static_cast<uint32_t>(std::min<int64_t>(count - static_cast<int64_t>(out.size()), kStringSlice));
    size_t at = out.size();
    out.resize(at + want);
    uint32_t got = 0, err = 0;
    // readBytes records no failure text; its callers do.
    if (!readExact(&out[at], want, got, err)) return false;
  }
  return true;
}

bool PayloadReader::readString(std::string& value) {
  int32_t length = 0;
  // A failed length read has already recorded its own text.
  if (!readInt(length)) return false;
  if (length < 0 || !readBytes(value, length)) {
    value.clear();
    return fail(L"Internal Error: readString");
  }
  return true;
}

bool PayloadReader::readWString(std::wstring& value) {
  int32_t length = 0;
  if (!readInt(length)) return false;
  std::string bytes;
  if (length < 0 || length % 2 != 0 || !readBytes(bytes, length)) {
    value.clear();
    return fail(L"Internal Error: readWString");
  }
  value.resize(bytes.size() / 2);
  for (size_t i = 0; i < value.size(); ++i) {
    // Each unit is two bytes, low byte first: 41 00 gives L'A'.
    value[i] = static_cast<wchar_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                    (static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i + 1])) << 8));
  }
  return true;
}

void PayloadReader::seekTo(int64_t position) {
  // Header fields come from the file and may be anything: offsets are summed in
  // 64 bits, and one outside the 32-bit file positions is refused by the source
  // (the next read fails), never wrapped around to another place.
  source_.seek(position < 0 || position > INT32_MAX ? -1 : static_cast<int32_t>(position));
}

bool PayloadReader::seekToPayload() {
  using namespace payload;
  int32_t lfanew = 0, rawDataSize = 0, rawDataOffset = 0;
  int16_t sections = 0, optionalHeader = 0;
  seekTo(kDosLfanewOffset);
  if (!readInt(lfanew)) return false;
  // Offsets are summed in 64 bits from lfanew, so a huge or negative lfanew reaches seekTo as an
  // out-of-range position instead of wrapping around.
  seekTo(static_cast<int64_t>(lfanew) + kNumberOfSectionsOffset);
  if (!readShort(sections)) return false;
  logMessage("number of sections: %d", static_cast<int>(sections));
  seekTo(static_cast<int64_t>(lfanew) + kSizeOfOptionalHeaderOffset);
  if (!readShort(optionalHeader)) return false;
  logMessage("size of optional headers: %d", static_cast<int>(optionalHeader));
  // Positions are 32-bit: the payload lies below 2 GiB.
  int64_t tableStart = lastSectionHeaderOffset(lfanew, sections, optionalHeader);
  // tableStart for lfanew 128, three sections and a 240-byte optional header is 128 + 240 + 120 -
  // 16 = 472, the last section header.
  logMessage("resSectionTableStart: %d", static_cast<int>(tableStart));
  seekTo(tableStart + kSizeOfRawDataOffset);
  if (!readInt(rawDataSize)) return false;
  seekTo(tableStart + kPointerToRawDataOffset);
  if (!readInt(rawDataOffset)) return false;
  logMessage("rawDataSize: %d, rawDataOffset: %d", static_cast<int>(rawDataSize), static_cast<int>(rawDataOffset));
  // Either field negative is no file position: the first payload read fails.
  seekTo(rawDataSize < 0 || rawDataOffset < 0 ? -1 : static_cast<int64_t>(rawDataOffset) + rawDataSize);
  return true;
}

}  // namespace wendle

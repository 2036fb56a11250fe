// Helpers for fuzz targets: turn the fuzzer's bytes into texts and numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wendle::fuzz {

// Consumes the input front to back.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool flag() { return (byte() & 1) != 0; }
  // The rest as narrow bytes.
  std::string restNarrow() {
    std::string s(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return s;
  }
  // The rest as UTF-16LE units (an odd last byte is dropped).
  std::wstring restWide() {
    std::wstring s;
    for (; pos_ + 1 < size_; pos_ += 2) s.push_back(static_cast<wchar_t>(data_[pos_] | (data_[pos_ + 1] << 8)));
    pos_ = size_;
    return s;
  }
  // A text up to the next byte 0xFF (or the end).
  std::string field() {
    std::string s;
    while (pos_ < size_ && data_[pos_] != 0xFF) s.push_back(static_cast<char>(data_[pos_++]));
    if (pos_ < size_) ++pos_;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

inline std::wstring widenAscii(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace wendle::fuzz

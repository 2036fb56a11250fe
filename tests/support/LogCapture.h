// A log backend that keeps every line in memory, for tests of portable code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Format.h"
#include "base/Log.h"

namespace wendle::test {

class LogCapture : public LogBackend {
 public:
  // Captures the log; a log format the formatter refuses fails the test.
  LogCapture() {
    setLogBackend(this);
    previousRefusal_ = setFormatRefusalHandler(
        [](const std::string& conversion) { ADD_FAILURE() << "log format with unknown conversion " << conversion; });
  }
  ~LogCapture() override {
    setLogBackend(nullptr);
    setFormatRefusalHandler(previousRefusal_);
  }
  bool enabled() override { return true; }
  void writeLine(const std::wstring& text, bool isError) override {
    lines.push_back(isError ? L"ERROR: " + text : text);
  }
  bool contains(const std::wstring& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  std::vector<std::wstring> lines;

 private:
  FormatRefusalHandler previousRefusal_ = nullptr;
};

}  // namespace wendle::test

// A reference model of the launcher's command-line splitting, written as a
// character-by-character scanner (the launcher's own code searches ahead for
// the next quote and blank). Tests and fuzzing compare the two.
#pragma once

#include <string>
#include <vector>

namespace wendle::test {

inline std::vector<std::wstring> splitModel(const std::wstring& t) {
  std::vector<std::wstring> out;
  size_t i = 0;
  const size_t n = t.size();
  while (i < n) {
    if (t[i] == L' ') {
      ++i;
      continue;
    }
    std::wstring arg;
    for (;;) {
      if (i == n) {
        out.push_back(arg);
        return out;
      }
      wchar_t c = t[i];
      if (c == L' ') {
        out.push_back(arg);
        ++i;
        break;
      }
      if (c == L'"' || c == L'\'') {
        size_t j = i + 1;
        while (j < n && t[j] != c) arg.push_back(t[j++]);
        out.push_back(arg);
        if (j == n) return out;
        i = j + 1;
        if (i < n && t[i] == L' ') ++i;
        break;
      }
      arg.push_back(c);
      ++i;
    }
  }
  return out;
}

}  // namespace wendle::test

// The service child's command line: for any executable path, service name,
// host arguments and start parameters, the child's split of the built line
// gives them back in order with the marker last, or the line is refused and
// names an argument that holds both quote kinds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/CommandLine.h"
#include "fuzz/FuzzInput.h"
#include "service/ChildCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wendle;
  fuzz::Input in(data, size);
  unsigned hostCount = in.byte() % 4;
  // The texts, UTF-16 units separated by U+FFFF: path, name, then the rest.
  std::wstring all = in.restWide();
  std::vector<std::wstring> texts(1);
  for (wchar_t c : all) {
    if (c == 0xFFFF) {
      texts.emplace_back();
    } else {
      texts.back().push_back(c);
    }
  }
  while (texts.size() < 2) texts.emplace_back();
  // Host arguments as the host would have them: its own line split.
  ArgumentVector host;
  host.append(L"host.exe");
  std::vector<std::wstring> parameters;
  for (size_t i = 2; i < texts.size(); ++i) {
    if (i - 2 < hostCount) {
      ArgumentVector split;
      splitCommandLine(texts[i], split);
      for (const std::wstring& a : split.items()) host.append(a);
    } else {
      parameters.push_back(texts[i]);
    }
  }

  std::wstring line, refused;
  bool built = childCommandLine(texts[0], host, texts[1], parameters, line, refused);
  std::vector<std::wstring> expected = {texts[0], texts[1]};
  for (size_t i = 1; i < host.size(); ++i) expected.push_back(host[i]);
  expected.insert(expected.end(), parameters.begin(), parameters.end());
  if (!built) {
    bool named = false;
    for (const std::wstring& e : expected) named = named || e == refused;
    if (!named || refused.find(L'"') == std::wstring::npos || refused.find(L'\'') == std::wstring::npos ||
        !line.empty())
      std::abort();
    return 0;
  }
  for (const std::wstring& e : expected)
    if (e.find(L'"') != std::wstring::npos && e.find(L'\'') != std::wstring::npos) std::abort();
  expected.push_back(kChildMarker);
  ArgumentVector back;
  splitCommandLine(line, back);
  if (back.items() != expected) std::abort();
  return 0;
}

// Variable expansion of wide and narrow text with arbitrary limits: the result
// never exceeds its limit.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "windows/Expansion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wendle;
  fuzz::Input in(data, size);
  size_t limit = 1 + in.byte() * 8;
  bool ansi = in.flag();
  WideExpansionInputs wide;
  wide.launcherDirectory = L"C:\\app\\\u8868\\";
  wide.launcherDirectoryAnsi = L"C:\\app\\\u8868\\";
  wide.tempDirectory = L"C:\\tmp\\";
  wide.tempDirectoryAnsi = L"C:\\tmp\\";
  wide.environment = {L"PATH=C:\\w", L"A=%A%%A%", L"=C:=C:\\"};
  NarrowExpansionInputs narrow;
  narrow.launcherDirectory = "C:\\app\\";
  narrow.tempDirectory = "C:\\tmp\\";
  narrow.environment = {"PATH=C:\\w", "A=%A%%A%"};
  std::string field = in.field();
  std::wstring text = in.restWide();
  std::wstring w = text;
  expandWith(w, ansi, wide, limit);
  // Expansion never grows a text past the limit (a longer input is left as it is).
  if (w.size() > limit && w.size() > text.size()) std::abort();
  std::string n = field;
  expandNarrowWith(n, narrow, limit);
  if (n.size() > limit && n.size() > field.size()) std::abort();
  return 0;
}

// Command-line splitting against its reference model, then the run-mode and
// usage readings of the result.
#include <cstdint>
#include <cstdlib>

#include "base/CommandLine.h"
#include "fuzz/FuzzInput.h"
#include "launcher/Dispatch.h"
#include "support/SplitModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wendle;
  fuzz::Input in(data, size);
  std::wstring text = in.restWide();
  ArgumentVector args;
  splitCommandLine(text, args);
  if (args.items() != test::splitModel(text)) std::abort();
  if (!args.empty()) usageLine(args[0]);
  recogniseRunMode(args);
  return 0;
}

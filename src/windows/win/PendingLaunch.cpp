// Placeholder for a launch step whose subsystem is not built yet. It logs and
// shows which step is missing and ends the launcher with exit code 1, so a run
// stops visibly at the first missing step.
#include <string>

#include "launcher/Errors.h"
#include "launcher/Log.h"
#include "launcher/win/LaunchSteps.h"

namespace wendle {
namespace {
[[noreturn]] void notBuilt(const wchar_t* step, const wchar_t* what) {
  std::wstring text = std::wstring(step) + L": " + what + L" is not built yet";
  logError(L"%s", text.c_str());
  showError(text);
  exitLauncher(1);
}
}  // namespace

bool launchJvm(ArgumentVector&, bool) {
  notBuilt(L"launchJvm", L"JVM creation");
}

}  // namespace wendle

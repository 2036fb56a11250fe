// The service host: the entry point that the dispatcher calls in the service
// process. It starts a child copy of the executable that runs the
// application, supervises it, and ends the process when the child ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace wendle {

void WINAPI serviceMain(DWORD argc, LPSTR* argv);

// Reads the child's output until the pipe ends and discards it, so the child
// never blocks on a full pipe. Owns (and closes) the read end it is given.
DWORD WINAPI drainChildOutput(LPVOID readEnd);

// How the drain reads: ReadFile, or a stand-in in tests.
using PipeReader = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
// The drain's loop: reads and discards until a read fails.
void drainPipe(HANDLE pipe, PipeReader read);

// The creation flags of the child: DETACHED_PROCESS with the priority class
// named by the service's value under HKLM "SOFTWARE\brackwater\wendle\priority"
// (a value of exactly 4 bytes that is a priority class), else NORMAL_PRIORITY_CLASS.
DWORD childCreationFlags(const std::string& name);

class HostControl;
// Waits for the child. Without a budget (0) it waits without a limit; with
// one, until the stop line was sent and then at most budgetSeconds, reporting
// stop-pending progress about once a second; when the budget runs out it ends
// every process in the job. True when it had to end them.
bool waitForChild(HANDLE child, HANDLE job, HostControl& control, uint32_t budgetSeconds);

}  // namespace wendle

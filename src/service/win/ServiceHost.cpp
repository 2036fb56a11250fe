#include "service/win/ServiceHost.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/CommandLine.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "base/win/CodePages.h"
#include "base/win/Handles.h"
#include "base/Text.h"
#include "fs/Paths.h"
#include "service/ChildCommandLine.h"
#include "service/win/EventLog.h"
#include "service/win/InstallOptions.h"
#include "service/win/ServiceControl.h"

namespace wendle {
namespace {

constexpr DWORD kChildStartFailed = ERROR_SERVICE_SPECIFIC_ERROR;  // 1066
constexpr DWORD kChildStartFailedSpecific = 5000;
constexpr size_t kDrainBufferSize = kTextBufferSize;
constexpr const char* kPriorityKey = "SOFTWARE\\brackwater\\wendle\\priority";

// Narrow text of the given code page as UTF-16; false when it does not
// convert, an invalid byte sequence included.
bool toWideText(const char* text, UINT codePage, std::wstring& out) {
  bool ok = wideFromCodePage(codePage, text, out, MB_ERR_INVALID_CHARS);
  DWORD err = GetLastError();
  if (!ok) logMessage("MultiByteToWideChar failed (%d)", static_cast<int>(err));
  return ok;
}

// The child was not started: the service ends with the codes of a failed start.
void reportStartFailure() {
  reportServiceFailure(L"The service could not start its application process.");
  hostControl().report(SERVICE_STOPPED, kChildStartFailed, kChildStartFailedSpecific, L"SetServiceStatus failed %d");
}

// The child's command line; false (after logging why) when it cannot be built.
bool buildChildCommandLine(DWORD argc, LPSTR* argv, std::wstring& line) {
  ArgumentVector own;
  splitCommandLine(GetCommandLineW(), own);
  std::wstring name;
  if (!toWideText(serviceName.c_str(), CP_ACP, name)) {
    logError("the service name does not convert to wide text");
    return false;
  }
  std::vector<std::wstring> parameters;
  for (DWORD i = 1; i < argc; ++i) {
    std::wstring parameter;
    if (argv[i] == nullptr || !toWideText(argv[i], CP_ACP, parameter)) {
      logError("start parameter %d does not convert to wide text", static_cast<int>(i));
      return false;
    }
    parameters.push_back(std::move(parameter));
  }
  std::wstring exePath = moduleFileNameW();
  if (exePath.empty()) return false;  // logged by moduleFileNameW
  std::wstring refused;
  if (!childCommandLine(exePath, own, name, parameters, line, refused)) {
    logError("cannot pass %s to the service child: it holds both kinds of quote", refused.c_str());
    return false;
  }
  if (!childCommandLineFits(line)) {
    logError("child command line too long (%d characters, at most %d)", static_cast<int>(line.size()),
             static_cast<int>(kChildCommandLineLimit - 1));
    return false;
  }
  return true;
}

// An inheritable pipe; the end named by keepEnd is made private to the host.
bool createChildPipe(UniqueHandle& readEnd, UniqueHandle& writeEnd, bool keepReadEnd, const wchar_t* createError,
                     const wchar_t* privateError) {
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof(sa);
  sa.lpSecurityDescriptor = nullptr;
  sa.bInheritHandle = TRUE;
  HANDLE r = nullptr, w = nullptr;
  BOOL created = CreatePipe(&r, &w, &sa, 0);
  DWORD err = GetLastError();
  if (!created) {
    logMessage(createError, static_cast<int>(err));
    return false;
  }
  readEnd.reset(r);
  writeEnd.reset(w);
  BOOL made = SetHandleInformation(keepReadEnd ? r : w, HANDLE_FLAG_INHERIT, 0);
  err = GetLastError();
  if (!made) {
    logMessage(privateError, static_cast<int>(err));
    return false;
  }
  return true;
}

// The six priority classes, from IDLE to REALTIME.
bool isPriorityClass(DWORD value) {
  switch (value) {
    case IDLE_PRIORITY_CLASS:
    case BELOW_NORMAL_PRIORITY_CLASS:
    case NORMAL_PRIORITY_CLASS:
    case ABOVE_NORMAL_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
      return true;
    default:
      return false;
  }
}

// A job that ends every process in it when its last handle closes, that is
// when the host ends, however it ends.
UniqueHandle createServiceJob() {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job && !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
    job.reset();
  DWORD err = GetLastError();
  if (!job) logMessage("no job (%d)", static_cast<int>(err));
  return job;
}

}  // namespace

bool waitForChild(HANDLE child, HANDLE job, HostControl& control, uint32_t budgetSeconds) {
  if (budgetSeconds == 0) {
    WaitForSingleObject(child, INFINITE);
    return false;
  }
  // Until a stop is requested the child runs as long as it likes.
  while (!control.stopRequested())
    if (WaitForSingleObject(child, kStopProgressMs) == WAIT_OBJECT_0) return false;
  const DWORD start = GetTickCount(), budgetMs = budgetSeconds * 1000;
  for (DWORD spent = 0; spent < budgetMs; spent = GetTickCount() - start) {
    DWORD left = budgetMs - spent;
    // The manager and /stop see progress, and a wait hint that covers the rest.
    control.reportStopProgress(left + kStopSpareMs);
    if (WaitForSingleObject(child, left < kStopProgressMs ? left : kStopProgressMs) == WAIT_OBJECT_0) return false;
  }
  logMessage("stop budget of %d seconds ran out", static_cast<int>(budgetSeconds));
  BOOL ended = TerminateJobObject(job, ERROR_PROCESS_ABORTED);
  DWORD err = GetLastError();
  if (!ended) logMessage("job not ended (%d)", static_cast<int>(err));
  control.reportStopProgress(kStopSpareMs);
  WaitForSingleObject(child, kStopSpareMs);
  return true;
}

DWORD childCreationFlags(const std::string& name) {
  DWORD priority = NORMAL_PRIORITY_CLASS;
  HKEY raw = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPriorityKey, 0, KEY_READ, &raw);
  if (rc == ERROR_SUCCESS) {
    UniqueHkey key(raw);
    DWORD value = 0, size = sizeof(value);
    rc = RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    if (rc == ERROR_SUCCESS && size == sizeof(value)) {
      // Only a priority class: other bits would start the child suspended,
      // debugged by the host, or otherwise never running.
      if (isPriorityClass(value)) {
        logMessage("using priority %d", static_cast<int>(value));
        priority = value;
      } else {
        logMessage("priority value %d is not a priority class, using normal priority", static_cast<int>(value));
      }
    }
  }
  return priority | DETACHED_PROCESS;
}

void drainPipe(HANDLE pipe, PipeReader read) {
  logMessage("consuming output");
  std::vector<char> buffer(kDrainBufferSize);
  DWORD got = 0;
  // A read of 0 bytes is not the end: it follows a zero-length write. Only a
  // failed read (the child's side closed) ends the loop.
  while (read(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
  }
  logMessage("consuming output done");
}

DWORD WINAPI drainChildOutput(LPVOID readEnd) {
  UniqueHandle pipe(static_cast<HANDLE>(readEnd));
  drainPipe(pipe.get(), ReadFile);
  return 0;
}

namespace {

// The child process and what the host keeps of it: the job it runs in (with a
// stop budget) and the read end of its output.
struct ChildProcess {
  UniqueHandle process, thread, job, outputRead;
};

enum class ChildStart { Started, StoppedBefore, Failed };

// The pipes, the job (with a stop budget) and the child itself, in that order;
// each failure is logged. StoppedBefore: a stop request came before the child
// could be started, so it was not.
ChildStart startChild(std::wstring& commandLine, HostControl& control, uint32_t budget, ChildProcess& child) {
  UniqueHandle outputRead, outputWrite, inputRead, inputWrite;
  if (!createChildPipe(outputRead, outputWrite, true, L"CreatePipe error (%d)", L"SetHandleInformation error (%d)") ||
      !createChildPipe(inputRead, inputWrite, false, L"CreatePipe error 2 (%d)",
                       L"SetHandleInformation error 2 (%d)"))
    return ChildStart::Failed;

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inputRead.get();
  startup.hStdOutput = outputWrite.get();
  startup.hStdError = outputWrite.get();
  DWORD flags = childCreationFlags(serviceName);

  // From here a stop request writes into the pipe; one that came earlier
  // means the child is not started at all.
  if (!control.attachChildInput(std::move(inputWrite))) {
    logMessage("stop requested before the child started");
    return ChildStart::StoppedBefore;
  }

  // With a stop budget the child runs in a job from its first instruction:
  // created suspended, put in the job, then resumed, so nothing it starts
  // escapes the job.
  if (budget != 0) {
    child.job = createServiceJob();
    if (!child.job) return ChildStart::Failed;
    flags |= CREATE_SUSPENDED;
  }
  PROCESS_INFORMATION process{};
  BOOL started =
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &process);
  DWORD err = GetLastError();
  if (!started) {
    logMessage("could not start process %s (%d)", commandLine.c_str(), static_cast<int>(err));
    return ChildStart::Failed;
  }
  child.process = UniqueHandle(process.hProcess);
  child.thread = UniqueHandle(process.hThread);
  if (child.job) {
    BOOL assigned = AssignProcessToJobObject(child.job.get(), child.process.get());
    err = GetLastError();
    if (!assigned) {
      logMessage("no job (%d)", static_cast<int>(err));
      TerminateProcess(child.process.get(), ERROR_PROCESS_ABORTED);
      return ChildStart::Failed;
    }
    ResumeThread(child.thread.get());
  }
  // Only the child holds these now: the read end reports the end of data
  // when the child's side is closed, and a write to a dead child fails.
  outputWrite.reset();
  inputRead.reset();
  child.outputRead = std::move(outputRead);
  return ChildStart::Started;
}

// A thread that reads and discards the child's output until the pipe ends;
// it owns the read end and is not waited for.
void startDrain(UniqueHandle outputRead) {
  HANDLE drainEnd = outputRead.release();
  HANDLE drainThread = CreateThread(nullptr, 0, drainChildOutput, drainEnd, 0, nullptr);
  DWORD err = GetLastError();
  if (drainThread) {
    CloseHandle(drainThread);
  } else {
    // Without a reader the child's writes fail rather than block.
    logMessage("CreateThread failed (%d)", static_cast<int>(err));
    CloseHandle(drainEnd);
  }
}

}  // namespace

void WINAPI serviceMain(DWORD argc, LPSTR* argv) {
  logMessage("service main");
  HostControl& control = hostControl();
  const uint32_t budget = configuredStopBudget();
  if (budget != 0) control.acceptPreShutdown();
  // Settled here, before the handler or any thread of ours can run.
  serviceName = hostServiceName(argc > 0 && argv != nullptr ? argv[0] : nullptr);
  logMessage("service name is '%S'", serviceName.c_str());
  reportFailuresUnder(toWide(serviceName));

  SERVICE_STATUS_HANDLE handle = RegisterServiceCtrlHandlerExA(serviceName.c_str(), serviceControlHandler, nullptr);
  DWORD err = GetLastError();
  if (!handle) {
    logMessage("RegisterServiceCtrlHandler failed (%d)", static_cast<int>(err));
    return;
  }
  control.setStatusHandle(handle);
  control.report(SERVICE_RUNNING, 0, 0, L"SetServiceStatus failed %d");

  std::wstring commandLine;
  if (!buildChildCommandLine(argc, argv, commandLine)) {
    reportStartFailure();
    return;
  }
  ChildProcess child;
  switch (startChild(commandLine, control, budget, child)) {
    case ChildStart::Failed:
      reportStartFailure();
      return;
    case ChildStart::StoppedBefore:
      control.report(SERVICE_STOPPED, 0, 0, L"SetServiceStatus failed %d");
      return;
    case ChildStart::Started:
      break;
  }
  startDrain(std::move(child.outputRead));

  control.reportRunningUnlessStopping();
  logMessage("registering ConsoleCtrlHandler");
  BOOL registered = SetConsoleCtrlHandler(consoleControlHandler, TRUE);
  err = GetLastError();
  if (!registered) logMessage("SetConsoleCtrlHandler failed (%d)", static_cast<int>(err));

  waitForChild(child.process.get(), child.job.get(), control, budget);
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(child.process.get(), &exitCode)) exitCode = 0;
  logMessage("process terminated with exit code %d", static_cast<int>(exitCode));

  if (exitCode == 0 || control.stopRequested()) {
    control.report(SERVICE_STOPPED, 0, 0, L"SetServiceStatus 10 failed %d");
    logMessage("service stopped set");
  } else {
    reportServiceFailure(formatW(L"The service's application process ended on its own with exit code %lu.",
                                 static_cast<unsigned long>(exitCode)));
  }
  child.thread.reset();
  child.process.reset();
  logMessage("exiting");
  ExitProcess(0);
}

}  // namespace wendle

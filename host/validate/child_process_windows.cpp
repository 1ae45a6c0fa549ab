// Windows: there is no fork, so the child is a new run of this program, whose
// report comes back through a pipe; a crash shows in its exit status as the
// exception code. The child runs in a job object of its own, which ends it
// and every process it starts when the check ends, at the time limit, and
// when the validator ends however it ends (its handle to the job closes).
#include <windows.h>

#include <algorithm>
#include <thread>

#include "host/crash/crash_text.h"
#include "host/platform/job_windows.h"
#include "host/validate/child_process.h"

namespace quillmark::host {

namespace {

// Closes a handle when it goes out of scope.
struct OwnedHandle {
  HANDLE handle = nullptr;
  explicit OwnedHandle(HANDLE h) : handle(h) {}
  ~OwnedHandle() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
};

// A copy of this process's standard error that the child can inherit, or
// null when there is none.
HANDLE inheritableStandardError() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), error, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

}  // namespace

// The child is a run of this program of its own, which reports as any run.
void endChildWithReport(const ChildTask::Report&) {}

ChildEnd runInChild(const ChildTask& task, unsigned timeLimitSeconds) {
  ChildEnd end;
  std::string commandLine = task.commandLine;

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
    end.description = "could not make a pipe for the child";
    return end;
  }
  OwnedHandle reading(readEnd);
  OwnedHandle writing(writeEnd);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  OwnedHandle error(inheritableStandardError());
  // The child's standard input: the task's input, then its end.
  HANDLE inputRead = nullptr;
  HANDLE inputWrite = nullptr;
  if (!CreatePipe(&inputRead, &inputWrite, &inheritable, 0)) {
    end.description = "could not make a pipe for the child";
    return end;
  }
  OwnedHandle childInput(inputRead);
  OwnedHandle feeding(inputWrite);
  SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inputRead;
  startup.hStdOutput = writeEnd;
  startup.hStdError = error.handle != nullptr ? error.handle : INVALID_HANDLE_VALUE;
  // Started suspended, so that it is in the job before it can start anything.
  OwnedHandle job(platform::killOnCloseJob());
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                      nullptr, nullptr, &startup, &started)) {
    end.description =
        "could not start a child process (Windows error " + std::to_string(GetLastError()) + ")";
    return end;
  }
  OwnedHandle process(started.hProcess);
  OwnedHandle thread(started.hThread);
  if (job.handle != nullptr) AssignProcessToJobObject(job.handle, process.handle);
  ResumeThread(thread.handle);
  // Only the child may hold the write end now, so the pipe ends with it.
  CloseHandle(writing.handle);
  writing.handle = nullptr;
  CloseHandle(childInput.handle);
  childInput.handle = nullptr;
  // Far smaller than a pipe holds: written at once, whatever the child does.
  DWORD fed = 0;
  WriteFile(feeding.handle, task.input.data(), static_cast<DWORD>(task.input.size()), &fed,
            nullptr);
  CloseHandle(feeding.handle);
  feeding.handle = nullptr;

  // Read while waiting, so that a long report cannot block the child.
  std::thread reader([&end, readEnd] {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
      end.report.append(buffer, n);
  });
  const DWORD limitMs =
      static_cast<DWORD>(std::min<unsigned long long>(timeLimitSeconds * 1000ull, INFINITE - 1));
  const bool timedOut = WaitForSingleObject(process.handle, limitMs) == WAIT_TIMEOUT;
  if (timedOut) {
    TerminateProcess(process.handle, 1);
    WaitForSingleObject(process.handle, INFINITE);
  }
  // Whatever the child started goes too, and with it any hold on the pipe;
  // what still ran once the child had ended on its own is counted.
  if (job.handle != nullptr) {
    if (!timedOut) end.processesLeft = platform::endProcessesInJob(job.handle, 0);
    TerminateJobObject(job.handle, 1);
  }
  reader.join();

  if (timedOut) {
    end.how = ChildEnd::How::TimedOut;
    return end;
  }
  DWORD status = 0;
  GetExitCodeProcess(process.handle, &status);
  if ((status & 0xF0000000u) == 0xC0000000u) {
    end.how = ChildEnd::How::Crashed;
    char crash[kCrashTextSize];
    end.description =
        std::string("the child process ended with ") + crashText(status, crash, sizeof crash);
  } else if (status == 3) {  // what the C runtime's abort() ends a process with
    end.how = ChildEnd::How::Crashed;
    end.description = "the child process aborted (exit status 3)";
  } else {
    end.how = ChildEnd::How::Exited;
    end.status = status;
  }
  return end;
}

}  // namespace quillmark::host

// The process on Windows: the module file, a snapshot of the threads, the C
// runtime's quoting, TerminateProcess.
#include <windows.h>
//

#include <process.h>
#include <tlhelp32.h>

#include <cstdlib>

#include "host/platform/job_windows.h"
#include "host/platform/process.h"

namespace quillmark::host::platform {

std::string programPath() {
  std::string path(MAX_PATH, '\0');
  while (true) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

long processId() { return _getpid(); }

std::size_t threadCount() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = GetCurrentProcessId();
  std::size_t count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == self) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

void endNow(int status) noexcept {
  // Not ExitProcess, which runs the modules' unloading code.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  std::_Exit(status);
}

void atQuickExit([[maybe_unused]] void (*hook)()) {
#ifdef _UCRT  // the older C runtime has no quick_exit
  ::at_quick_exit(hook);
#endif
}

// A module's _exit and _Exit are its own C runtime's, which end the process
// unseen.
void atImmediateExit(void (*)(const char*)) {}
void watchImmediateExitsHere() {}

namespace {

// The job this process put itself in, whose processes all end when its last
// handle closes (as the process ends, however it ends); null when the
// system would not (an older Windows, or a job that forbids it).
HANDLE descendantsJob = nullptr;

}  // namespace

void keepDescendants() {
  if (descendantsJob != nullptr) return;
  // The desktop, made first, out of the job: Wine starts it as a process of
  // its own (explorer.exe /desktop) the first time a process asks for it
  // where none runs, and the picture's text layout asks for it (GDI+, as a
  // plugin first measures text), which would make it one the module left
  // running. On Windows the desktop is always there.
  GetDesktopWindow();
  const HANDLE job = killOnCloseJob();
  if (job == nullptr) return;
  if (!AssignProcessToJobObject(job, GetCurrentProcess())) {
    CloseHandle(job);
    return;
  }
  descendantsJob = job;
}

std::size_t endDescendants() {
  if (descendantsJob == nullptr) return 0;
  return endProcessesInJob(descendantsJob, GetCurrentProcessId());
}

}  // namespace quillmark::host::platform

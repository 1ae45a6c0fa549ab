#include "host/session/threads.h"

#include "host/session/module_loader.h"

#if defined(_WIN32)
#include <windows.h>
//
#include <tlhelp32.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace quillmark::host {

std::size_t threadCount() {
#if defined(_WIN32)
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
#else
  // One folder per thread under /proc/self/task.
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator task("/proc/self/task", error), end;
       !error && task != end; task.increment(error)) {
    ++count;
  }
  return error ? 0 : count;
#endif
}

std::size_t threadsLeftRunning(LoadedModule& module, std::size_t threadsBefore) {
  const std::size_t threads = threadCount();
  if (threads <= threadsBefore) return 0;
  module.leaveOpen();
  return threads - threadsBefore;
}

}  // namespace quillmark::host

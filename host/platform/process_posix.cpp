// The process on a POSIX system (Linux): /proc, the shell's quoting, _exit.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/platform/process.h"

namespace quillmark::host::platform {

std::string programPath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return "";
  path.resize(static_cast<std::size_t>(length));
  return path;
}

long processId() { return static_cast<long>(getpid()); }

std::size_t threadCount() {
  // One folder per thread under /proc/self/task.
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator task("/proc/self/task", error), end;
       !error && task != end; task.increment(error)) {
    ++count;
  }
  return error ? 0 : count;
}

void endNow(int status) noexcept { ::_exit(status); }

void atQuickExit(void (*hook)()) { std::at_quick_exit(hook); }

}  // namespace quillmark::host::platform

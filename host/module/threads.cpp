#include "host/module/threads.h"

#include <string>

#include "host/platform/process.h"

namespace quillmark::host {

std::size_t threadsLeftRunning(std::size_t threadsBefore) {
  const std::size_t threads = platform::threadCount();
  return threads > threadsBefore ? threads - threadsBefore : 0;
}

void refuseThreadsLeftRunning(LoadedModule& module, std::size_t threadsBefore) {
  if (const std::size_t left = threadsLeftRunning(threadsBefore); left > 0) {
    module.leaveOpen();
    throw ModuleStillRunning(module.shownPath() + ": " + std::to_string(left) +
                             " thread(s) it started still run after it was taken down; the "
                             "module is left loaded and nothing is written");
  }
}

}  // namespace quillmark::host

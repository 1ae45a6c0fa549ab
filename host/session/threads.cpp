/*
 * Counts the threads running now beyond an earlier count, using platform::threadCount.
 */
#include "host/session/threads.h"

#include "host/platform/platform.h"

namespace quillmark::host {

std::size_t threadsLeftRunning(std::size_t threadsBefore) {
  const std::size_t threads = platform::threadCount();
  // If there are fewer threads than before, this gives 0, since the unsigned subtraction would
  // wrap around.
  return threads > threadsBefore ? threads - threadsBefore : 0;
}

}  // namespace quillmark::host

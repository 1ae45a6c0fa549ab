#include "host/output/ending_cleanup.h"

#include <csignal>
#include <cstddef>

#include "host/platform/ending_signals.h"

namespace quillmark::host {

namespace {

// Few enough for a fixed table a handler can read without allocating.
constexpr std::size_t kMostCleanups = 4;
void (*cleanups[kMostCleanups])() noexcept;
volatile sig_atomic_t cleanupCount = 0;

void runCleanups() noexcept {
  for (sig_atomic_t i = 0; i < cleanupCount; ++i) cleanups[i]();
}

}  // namespace

void beforeEndingSignal(void (*cleanup)() noexcept) {
  for (sig_atomic_t i = 0; i < cleanupCount; ++i) {
    if (cleanups[i] == cleanup) return;
  }
  if (static_cast<std::size_t>(cleanupCount) >= kMostCleanups) return;
  cleanups[cleanupCount] = cleanup;
  cleanupCount = cleanupCount + 1;
  platform::onEndingSignal(&runCleanups);
}

}  // namespace quillmark::host

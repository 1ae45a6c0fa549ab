/*
 * Keeps up to four cleanups in a fixed table. The first registration installs one handler for
 * SIGINT, SIGTERM and SIGHUP that runs them in order, then re-raises the signal under its default
 * action. On Windows, registration does nothing.
 */
#include "host/output/ending_signals.h"

#if !defined(_WIN32)
#include <csignal>
#include <cstddef>
#endif

namespace quillmark::host {

#if defined(_WIN32)
void beforeEndingSignal(void (*)() noexcept) {}
#else
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Few enough for a fixed table a handler can read without allocating.
constexpr std::size_t kMostCleanups = 4;
void (*cleanups[kMostCleanups])() noexcept;
volatile sig_atomic_t cleanupCount = 0;

void runCleanupsAndEnd(int signal) {
  for (sig_atomic_t i = 0; i < cleanupCount; ++i) cleanups[i]();
  // The default is restored first, so the raised signal ends the process as it would have without
  // this handler.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void beforeEndingSignal(void (*cleanup)() noexcept) {
  for (sig_atomic_t i = 0; i < cleanupCount; ++i) {
    if (cleanups[i] == cleanup) return;
  }
  if (static_cast<std::size_t>(cleanupCount) >= kMostCleanups) return;
  cleanups[cleanupCount] = cleanup;
  // The count grows only after the slot is filled, so a handler that runs between the two steps
  // never calls an empty entry.
  cleanupCount = cleanupCount + 1;
  static const bool installed = [] {
    for (int each : kEndingSignals) {
      struct sigaction previous {};
      sigaction(each, nullptr, &previous);
      if (previous.sa_handler == SIG_IGN) continue;  // as the user's shell asked
      struct sigaction action {};
      action.sa_handler = runCleanupsAndEnd;
      sigemptyset(&action.sa_mask);
      sigaction(each, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}
#endif

}  // namespace quillmark::host

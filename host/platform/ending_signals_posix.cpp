// Ending signals on a POSIX system: sigaction for every signal that ends the
// process by default, and the signal mask to hold them back.
#include <signal.h>

#include <csignal>
#include <vector>

#include "host/platform/ending_signals.h"
#include "host/platform/process_wide_state.h"

namespace quillmark::host::platform {

namespace {

void (*endingCleanup)() noexcept = nullptr;
void (*brokenPipeReport)() noexcept = nullptr;

// Cleans up and lets the signal take its default course: it stays pending
// while the handler runs and ends the process, with the status that says
// which signal it was, as the handler returns. A broken pipe is named first
// if it is a module's.
void cleanUpAndEnd(int signal) {
  if (signal == SIGPIPE && brokenPipeReport != nullptr) brokenPipeReport();
  if (endingCleanup != nullptr) endingCleanup();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::vector<int> endingSignals() {
  // Every signal whose default is to end the process and that a handler may
  // catch, but for the crashes (onCrash) and SIGXFSZ, which a write past
  // the size limit turns into a failed write (failWritesPastSizeLimit).
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTRAP,   SIGUSR1, SIGUSR2, SIGPIPE,
                              SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
  for (int each = SIGRTMIN; each <= SIGRTMAX; ++each) signals.push_back(each);
  return signals;
}

}  // namespace

void onEndingSignal(void (*cleanup)() noexcept) {
  static const bool installed = [cleanup] {
    endingCleanup = cleanup;
    struct sigaction action {};
    action.sa_handler = cleanUpAndEnd;
    // Each cleanup runs once: no other ending signal interrupts it.
    sigfillset(&action.sa_mask);
    for (int each : endingSignals()) {
      struct sigaction previous {};
      sigaction(each, nullptr, &previous);
      if (previous.sa_handler == SIG_IGN) continue;  // as the user's shell asked
      sigaction(each, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

EndingsHeld::EndingsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int each : endingSignals()) sigaddset(&ending, each);
  before_ = blockedSignals();
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}

EndingsHeld::~EndingsHeld() { setBlockedSignals(before_); }

void endQuietlyWhenReaderStops(void (*report)() noexcept) {
  brokenPipeReport = report;
  struct sigaction action {};
  action.sa_handler = cleanUpAndEnd;
  sigfillset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace quillmark::host::platform

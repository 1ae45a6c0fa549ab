#include "host/crash/crash_reporter.h"

#include <exception>
#include <string>

#include "code_names/code_location.h"
#include "host/crash/crash_text.h"
#include "host/crash/module_exit.h"
#include "host/crash/noted_activity.h"
#include "host/crash/thread_start_places.h"
#include "host/platform/crash.h"
#include "host/platform/descriptors.h"
#include "host/platform/thread_starts.h"

namespace quillmark::host {

namespace {

void (*crashCleanup)() noexcept = nullptr;

// Says where, then cleans up; the platform lets the crash take its course.
void reportCrash(unsigned long code) noexcept {
  const char* const module = notedModule();
  const char* const phase = notedPhase();
  if (module != nullptr && phase != nullptr) {
    char crash[kCrashTextSize];
    platform::writeStandardError("quillmark-host: ");
    platform::writeStandardError(module);
    platform::writeStandardError(" crashed in ");
    platform::writeStandardError(phase);
    platform::writeStandardError(": ");
    platform::writeStandardError(crashText(code, crash, sizeof crash));
    platform::writeStandardError("\n");
  }
  runCrashCleanup();
}

std::terminate_handler previousTerminate = nullptr;

// std::terminate called with no exception active while the host is calling
// a module: most often a std::thread destroyed while still joinable (a
// member never joined), which otherwise shows only as the C++ runtime's
// "terminate called without an active exception" and an abort. The
// module's failure, named with its code that called it and where it started
// the threads nobody joined.
[[noreturn]] void reportTerminate() {
  const char* const module = notedModule();
  const char* const phase = notedPhase();
  if (module != nullptr && phase != nullptr && !std::current_exception()) {
    std::string what =
        std::string(module) + " called std::terminate with no exception active in " + phase;
    const std::string where = code_names::codeLocation(platform::innermostModuleFrame());
    if (!where.empty()) what += ", in " + where;
    const std::string threads = threadStartPlaces(StartedThreads::Joinable);
    if (!threads.empty()) {
      what += ": a std::thread started by " + threads +
              " was never joined, and destroying a joinable std::thread calls std::terminate; "
              "join it in onUnload at the latest";
    } else {
      what += " (a std::thread destroyed still joinable does this)";
    }
    endAsModuleFailure(what);
  }
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

}  // namespace

void reportBrokenPipe() noexcept {
  const char* const module = notedModule();
  const char* const phase = notedPhase();
  if (module == nullptr || phase == nullptr) return;
  platform::writeStandardError("quillmark-host: ");
  platform::writeStandardError(module);
  platform::writeStandardError(" wrote to a pipe with no reader in ");
  platform::writeStandardError(phase);
  platform::writeStandardError(" (SIGPIPE)\n");
}

void setCrashCleanup(void (*cleanup)() noexcept) { crashCleanup = cleanup; }

void runCrashCleanup() noexcept {
  if (crashCleanup != nullptr) crashCleanup();
}

void installCrashReporter() {
  platform::onCrash(&reportCrash);
  static const bool terminateReported = [] {
    previousTerminate = std::set_terminate(&reportTerminate);
    return true;
  }();
  (void)terminateReported;
}

}  // namespace quillmark::host

#include "host/crash/crash_reporter.h"

#include <exception>
#include <string>

#include "host/crash/crash_text.h"
#include "host/crash/noted_activity.h"
#include "host/platform/code_location.h"
#include "host/platform/crash.h"
#include "host/platform/descriptors.h"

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
// "terminate called without an active exception" and an abort. Named with
// the module's code that called it; then the ending takes its course (the
// runtime's handler, the abort, the crash reported).
[[noreturn]] void reportTerminate() {
  const char* const module = notedModule();
  if (module != nullptr && !std::current_exception()) {
    std::string line = std::string("quillmark-host: ") + module +
                       ": the plugin called std::terminate with no exception active (a "
                       "std::thread still joinable when destroyed does this)";
    const std::string where = platform::codeLocation(platform::innermostModuleFrame());
    if (!where.empty()) line += " in " + where;
    line += "\n";
    platform::writeStandardError(line.c_str());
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

#include "host/crash/crash_reporter.h"

#include "host/crash/crash_text.h"
#include "host/crash/noted_activity.h"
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

}  // namespace

void setCrashCleanup(void (*cleanup)() noexcept) { crashCleanup = cleanup; }

void runCrashCleanup() noexcept {
  if (crashCleanup != nullptr) crashCleanup();
}

void installCrashReporter() { platform::onCrash(&reportCrash); }

}  // namespace quillmark::host

#include "host/session/crash_reporter.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "host/platform/platform.h"
#include "host/session/crash_text.h"

namespace quillmark::host {

namespace {

// The line's start, "quillmark-host: MODULE crashed in PHASE", made when the
// activity is noted; a crash handler may only copy it out.
constexpr std::size_t kLineSize = 2048;
char activityLine[kLineSize];
std::atomic<bool> activityNoted{false};
void (*crashCleanup)() noexcept = nullptr;

void note(const std::string& line) {
  activityNoted = false;
  const std::size_t length = std::min(line.size(), kLineSize - 1);
  std::memcpy(activityLine, line.data(), length);
  activityLine[length] = '\0';
  activityNoted = !line.empty();
}

// Says where, then cleans up; the platform lets the crash take its course.
void reportCrash(unsigned long code) noexcept {
  if (activityNoted) {
    char crash[kCrashTextSize];
    platform::writeStandardError(activityLine);
    platform::writeStandardError(": ");
    platform::writeStandardError(crashText(code, crash, sizeof crash));
    platform::writeStandardError("\n");
  }
  if (crashCleanup != nullptr) crashCleanup();
}

}  // namespace

void setCrashCleanup(void (*cleanup)() noexcept) { crashCleanup = cleanup; }

std::string phaseText(Phase phase, std::uint64_t frame) {
  switch (phase) {
#define QUILLMARK_PHASE_TEXT(name, words, numbered) \
  case Phase::name:                                 \
    return numbered ? words " " + std::to_string(frame) : words;
    QUILLMARK_PHASES(QUILLMARK_PHASE_TEXT)
#undef QUILLMARK_PHASE_TEXT
  }
  return "?";
}

ModuleActivity::ModuleActivity(const std::string& module, Phase phase, std::uint64_t frame)
    : previous_(activityNoted ? activityLine : "") {
  platform::onCrash(&reportCrash);
  note("quillmark-host: " + module + " crashed in " + phaseText(phase, frame));
}

ModuleActivity::~ModuleActivity() { note(previous_); }

}  // namespace quillmark::host

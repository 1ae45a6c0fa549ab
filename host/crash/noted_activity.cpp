/*
 * Keeps the current module and phase, and the module loaded last, in fixed static buffers that
 * signal handlers and exit hooks can read without allocating. Each flag is cleared before its
 * buffer is rewritten and set after, so a reader never takes a half-copied note as valid.
 */
#include "host/crash/noted_activity.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace quillmark::host {

namespace {

constexpr std::size_t kPartSize = 2048;
char activityModule[kPartSize];
char activityPhase[kPartSize];
std::atomic<bool> activityNoted{false};
char loadedModule[kPartSize];
std::atomic<bool> moduleLoaded{false};

void copyIn(char (&into)[kPartSize], const std::string& text) {
  // Text of 2048 bytes or more is cut to 2047, leaving room for the NUL.
  const std::size_t length = std::min(text.size(), kPartSize - 1);
  std::memcpy(into, text.data(), length);
  into[length] = '\0';
}

}  // namespace

void noteActivity(const std::string& module, const std::string& phase) {
  activityNoted = false;
  copyIn(activityModule, module);
  copyIn(activityPhase, phase);
  // An empty module leaves the flag false, so noting "" acts as forgetting.
  activityNoted = !module.empty();
}

const char* notedModule() noexcept { return activityNoted ? activityModule : nullptr; }

const char* notedPhase() noexcept { return activityNoted ? activityPhase : nullptr; }

void forgetActivity() noexcept { activityNoted = false; }

void noteModuleLoaded(const std::string& module) {
  moduleLoaded = false;
  copyIn(loadedModule, module);
  moduleLoaded = true;
}

const char* loadedModuleNoted() noexcept { return moduleLoaded ? loadedModule : nullptr; }

}  // namespace quillmark::host

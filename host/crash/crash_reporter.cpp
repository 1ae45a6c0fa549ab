#include "host/crash/crash_reporter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "host/crash/crash_text.h"
#include "host/platform/platform.h"
#include "host/process_state/process_state.h"
#include "pluginsdk/host/world.h"

namespace quillmark::host {

namespace {

// The module and the phase noted, as the lines show them ("plugins/x.so",
// "frame 3"), copied in when the activity is noted: a crash handler may only
// copy them out.
constexpr std::size_t kPartSize = 2048;
char activityModule[kPartSize];
char activityPhase[kPartSize];
std::atomic<bool> activityNoted{false};
// The thread the host calls modules on, and the module it loaded last: an
// exit from any other thread once a module is loaded is the module's.
std::thread::id callingThread;
char loadedModule[kPartSize];
std::atomic<bool> moduleLoaded{false};
void (*crashCleanup)() noexcept = nullptr;
std::function<void(const std::string&)> moduleExitEnding;

void copyIn(char (&into)[kPartSize], const std::string& text) {
  const std::size_t length = std::min(text.size(), kPartSize - 1);
  std::memcpy(into, text.data(), length);
  into[length] = '\0';
}

void note(const std::string& module, const std::string& phase) {
  activityNoted = false;
  copyIn(activityModule, module);
  copyIn(activityPhase, phase);
  activityNoted = !module.empty();
}

// Says where, then cleans up; the platform lets the crash take its course.
void reportCrash(unsigned long code) noexcept {
  if (activityNoted) {
    char crash[kCrashTextSize];
    platform::writeStandardError("quillmark-host: ");
    platform::writeStandardError(activityModule);
    platform::writeStandardError(" crashed in ");
    platform::writeStandardError(activityPhase);
    platform::writeStandardError(": ");
    platform::writeStandardError(crashText(code, crash, sizeof crash));
    platform::writeStandardError("\n");
  }
  if (crashCleanup != nullptr) crashCleanup();
}

// The process is ending by exit or quick_exit. When the module called it,
// the ending is the module's failure, named; when the host did, it takes its
// course.
void endingByExit(bool quick) noexcept {
  const char* const called = quick ? " called quick_exit" : " called exit";
  std::string what;
  if (std::this_thread::get_id() != callingThread) {
    // A thread of the module's own, while the host goes on with its work
    // (which is why it reads nothing the host's thread writes meanwhile).
    if (!moduleLoaded) return;
    what = std::string(loadedModule) + called + " from a thread of its own";
  } else {
    if (!activityNoted) return;
    what = std::string(activityModule) + called + " in " + activityPhase;
  }
  activityNoted = false;  // whatever ends the process from here is the host's
  if (moduleExitEnding) {
    try {
      moduleExitEnding(what);
    } catch (...) {
      // Ends below all the same.
    }
  }
  platform::writeStandardError(("quillmark-host: " + what + "\n").c_str());
  if (crashCleanup != nullptr) crashCleanup();
  // A failure, as when the module throws; no exit handler or static
  // destructor of the host's runs.
  platform::endNow(1);
}

void onExit() { endingByExit(false); }
void onQuickExit() { endingByExit(true); }

}  // namespace

void setCrashCleanup(void (*cleanup)() noexcept) { crashCleanup = cleanup; }

void setModuleExitEnding(std::function<void(const std::string& what)> end) {
  moduleExitEnding = std::move(end);
}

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

void installCrashReporter() { platform::onCrash(&reportCrash); }

ModuleActivity::ModuleActivity(const std::string& module, Phase phase, std::uint64_t frame)
    : previousModule_(activityNoted ? activityModule : ""),
      previousPhase_(activityNoted ? activityPhase : ""),
      module_(module),
      phase_(phase),
      frame_(frame),
      previousWorldPhase_(pluginsdk::host::world().phase()),
      previousWorldFrame_(pluginsdk::host::world().frame()) {
  installCrashReporter();
  // Registered before the module is loaded: a handler registered earlier
  // runs later, so the module's own exit handlers and static destructors
  // run before it, while the host's made before it never run.
  static const bool exitHooked = [] {
    callingThread = std::this_thread::get_id();
    std::atexit(&onExit);
    platform::atQuickExit(&onQuickExit);
    return true;
  }();
  (void)exitHooked;
  if (phase == Phase::Load) {
    holdProcessState();
    moduleLoaded = false;
    copyIn(loadedModule, module);
    moduleLoaded = true;
  }
  note(module, phaseText(phase, frame));
  pluginsdk::host::world().setPhase(static_cast<int>(phase), frame);
}

ModuleActivity::~ModuleActivity() {
  putBackProcessState(module_, phase_, frame_);
  note(previousModule_, previousPhase_);
  pluginsdk::host::world().setPhase(previousWorldPhase_, previousWorldFrame_);
}

}  // namespace quillmark::host

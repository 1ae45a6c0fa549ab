#include "host/crash/module_exit.h"

#include <cstdlib>
#include <thread>
#include <utility>

#include "host/crash/crash_reporter.h"
#include "host/crash/noted_activity.h"
#include "host/platform/descriptors.h"
#include "host/platform/process.h"

namespace quillmark::host {

namespace {

// The thread the host calls modules on.
std::thread::id callingThread;
std::function<void(const std::string&)> moduleExitEnding;

// The process is ending by `function` (exit, quick_exit, _exit, _Exit).
// When the module called it, the ending is the module's failure, named; when
// the host did, it takes its course.
void endingBy(const char* function) noexcept {
  const std::string called = std::string(" called ") + function;
  std::string what;
  if (std::this_thread::get_id() != callingThread) {
    // A thread of the module's own, while the host goes on with its work
    // (which is why it reads nothing the host's thread writes meanwhile).
    const char* const loaded = loadedModuleNoted();
    if (loaded == nullptr) return;
    what = std::string(loaded) + called + " from a thread of its own";
  } else {
    const char* const module = notedModule();
    const char* const phase = notedPhase();
    if (module == nullptr || phase == nullptr) return;
    what = std::string(module) + called + " in " + phase;
  }
  endAsModuleFailure(what);
}

void onExit() { endingBy("exit"); }
void onQuickExit() { endingBy("quick_exit"); }

}  // namespace

void endAsModuleFailure(const std::string& what) noexcept {
  forgetActivity();  // whatever ends the process from here is the host's
  if (moduleExitEnding) {
    try {
      moduleExitEnding(what);
    } catch (...) {
      // Ends below all the same.
    }
  }
  platform::writeStandardError(("quillmark-host: " + what + "\n").c_str());
  runCrashCleanup();
  // A failure, as when the module throws; no exit handler or static
  // destructor of the host's runs.
  platform::endNow(1);
}

void setModuleExitEnding(std::function<void(const std::string& what)> end) {
  moduleExitEnding = std::move(end);
}

void hookModuleExit() {
  static const bool exitHooked = [] {
    callingThread = std::this_thread::get_id();
    std::atexit(&onExit);
    platform::atQuickExit(&onQuickExit);
    platform::atImmediateExit(&endingBy);
    return true;
  }();
  (void)exitHooked;
}

}  // namespace quillmark::host

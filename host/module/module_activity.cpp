/*
 * Saves what the crash notes and the world held, then notes the new module, phase and frame. When
 * the scope ends it puts the process state back and restores those saved notes, so nested
 * activities unwind to the outer one.
 */
#include "host/module/module_activity.h"

#include "host/crash/crash_reporter.h"
#include "host/crash/module_exit.h"
#include "host/crash/noted_activity.h"
#include "host/process_state/process_state.h"
#include "pluginsdk/host/world.h"

namespace quillmark::host {

namespace {

// A null note becomes empty, because building a std::string from a null pointer is undefined.
std::string orNothing(const char* noted) { return noted != nullptr ? noted : ""; }

}  // namespace

ModuleActivity::ModuleActivity(const std::string& module, Phase phase, std::uint64_t frame)
    : previousModule_(orNothing(notedModule())),
      previousPhase_(orNothing(notedPhase())),
      module_(module),
      phase_(phase),
      frame_(frame),
      previousWorldPhase_(pluginsdk::host::world().phase()),
      previousWorldFrame_(pluginsdk::host::world().frame()) {
  installCrashReporter();
  hookModuleExit();
  if (phase == Phase::Load) {
    holdProcessState();
    noteModuleLoaded(module);
  }
  noteActivity(module, phaseText(phase, frame));
  pluginsdk::host::world().setPhase(static_cast<int>(phase), frame);
}

ModuleActivity::~ModuleActivity() {
  putBackProcessState(module_, phase_, frame_);
  noteActivity(previousModule_, previousPhase_);
  pluginsdk::host::world().setPhase(previousWorldPhase_, previousWorldFrame_);
}

}  // namespace quillmark::host

// The scope around every call into a module: what the host is doing with
// which module, noted for the crash reporter, the exit ending and the world.
#pragma once

#include <cstdint>
#include <string>

#include "host/phases/phases.h"

namespace quillmark::host {

// The one scope around every call into a module. Installs the crash reporter
// and the exit hook (once, before the first module is loaded) and notes what
// is done with the module (named as error lines show it,
// LoadedModule::shownPath) from now on until the scope ends, when what was
// noted before comes back; the world notes the phase too, in every wrapper
// made meanwhile. Loading a module holds the process-wide state the host
// relies on; the end of every call puts back what the call changed of it
// (host/process_state/process_state.h).
class ModuleActivity {
 public:
  ModuleActivity(const std::string& module, Phase phase, std::uint64_t frame = 0);
  ~ModuleActivity();
  ModuleActivity(const ModuleActivity&) = delete;
  ModuleActivity& operator=(const ModuleActivity&) = delete;

 private:
  std::string previousModule_;
  std::string previousPhase_;
  std::string module_;
  Phase phase_;
  std::uint64_t frame_;
  int previousWorldPhase_;
  std::uint64_t previousWorldFrame_;
};

}  // namespace quillmark::host

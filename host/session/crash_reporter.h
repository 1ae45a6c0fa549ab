// The crash reporter: what the host is doing with which module, so that a
// crash in the module's code is named in one line ("quillmark-host:
// plugins/x.so crashed in frame 3: signal 11 (Segmentation fault)") before
// the crash takes its course. The module runs in the host's process, as in
// the real host, so a crash in it ends the process; the user is still told
// where. On Windows the crash then ends the process at once with its
// exception code as the exit status, with no crash dialog and no debugger,
// which is also what lets `validate` judge a child that crashed.
#pragma once

#include <cstdint>
#include <string>

namespace quillmark::host {

// What the host does with a module, in the order it does it: the system
// loader maps it and runs its static constructors (load); its createEntry
// makes the plugin object; onLoad; its drawables draw a frame; onUnload; its
// deleteEntry lets the plugin object go; the system loader runs its static
// destructors and unmaps it (unload). One list drives the enum and the words,
// so adding a phase cannot be half done. X(enumerator, "words", numbered): a
// numbered phase's words are followed by its number ("frame 3").
#define QUILLMARK_PHASES(X)            \
  X(Load, "load", false)               \
  X(CreateEntry, "createEntry", false) \
  X(OnLoad, "onLoad", false)           \
  X(Frame, "frame", true)              \
  X(OnUnload, "onUnload", false)       \
  X(DeleteEntry, "deleteEntry", false) \
  X(Unload, "unload", false)

enum class Phase {
#define QUILLMARK_PHASE_ENUMERATOR(name, words, numbered) name,
  QUILLMARK_PHASES(QUILLMARK_PHASE_ENUMERATOR)
#undef QUILLMARK_PHASE_ENUMERATOR
};

// Called by the crash reporter, after it has said where, before the crash
// takes its course; it may only do what a signal handler may.
void setCrashCleanup(void (*cleanup)() noexcept);

// "onLoad", "frame 3" and so on.
std::string phaseText(Phase phase, std::uint64_t frame = 0);

// Installs the crash reporter (once) and notes what is done with the module
// (named as error lines show it, LoadedModule::shownPath) from now on until
// the scope ends, when what was noted before comes back.
class ModuleActivity {
 public:
  ModuleActivity(const std::string& module, Phase phase, std::uint64_t frame = 0);
  ~ModuleActivity();
  ModuleActivity(const ModuleActivity&) = delete;
  ModuleActivity& operator=(const ModuleActivity&) = delete;

 private:
  std::string previous_;
};

}  // namespace quillmark::host

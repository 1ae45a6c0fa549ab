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
#include <functional>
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
// takes its course; it may only do what a signal handler may. Also called
// before the process ends when the module calls exit.
void setCrashCleanup(void (*cleanup)() noexcept);

// A module that calls exit or quick_exit while the host calls into it, or
// from a thread of its own at any time, ends the process with one line on
// standard error naming it and the phase ("quillmark-host: plugins/x.so
// called exit in frame 3", "... called exit from a thread of its own"), the
// crash cleanup, and status 1, as a failure. The exit handlers and static
// destructors the module registered run first, as exit runs them; the
// host's own never do. `end`, when set, is called first with what the line
// says after "quillmark-host: ", to hand it on (a check's report); it may
// end the process itself.
void setModuleExitEnding(std::function<void(const std::string& what)> end);

// "onLoad", "frame 3" and so on.
std::string phaseText(Phase phase, std::uint64_t frame = 0);

// Installs the crash reporter; the first call does, later calls change
// nothing.
void installCrashReporter();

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

// The phases of what the host does with a module, and their words: what
// the crash reporter, the process state, the wrapper names and the world's
// wrappers say a thing happened in.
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

// "onLoad", "frame 3" and so on.
std::string phaseText(Phase phase, std::uint64_t frame = 0);

}  // namespace quillmark::host

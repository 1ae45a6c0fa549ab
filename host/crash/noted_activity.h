// What the host is doing with which module, noted where the crash reporter
// and the exit ending can read it: they may run in a signal handler or while
// the process ends, so the notes are copied in when made and only read out.
#pragma once

#include <string>

namespace quillmark::host {

// From now on a crash or an exit on the host's thread is `module`'s in
// `phase` (as the lines show them: "plugins/x.so", "frame 3"); an empty
// `module` notes nothing.
void noteActivity(const std::string& module, const std::string& phase);
// What was noted; null when nothing is. What a signal handler may call.
const char* notedModule() noexcept;
const char* notedPhase() noexcept;
// Whatever ends the process from here on is the host's.
void forgetActivity() noexcept;

// The module loaded last: an exit from a thread other than the host's once
// one is loaded is that module's. Null before any is.
void noteModuleLoaded(const std::string& module);
const char* loadedModuleNoted() noexcept;

}  // namespace quillmark::host

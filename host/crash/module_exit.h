// A module that ends the process (by calling exit, or std::terminate): the
// ending is named as its failure, not taken for the host's own.
#pragma once

#include <functional>
#include <string>

namespace quillmark::host {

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

// Ends the process as the module's failure `what` ("plugins/x.so called exit
// in frame 3"): handed to the ending set above, then one line on standard
// error, the crash cleanup and status 1; no exit handler or static
// destructor of the host's runs.
[[noreturn]] void endAsModuleFailure(const std::string& what) noexcept;

// Hooks exit and quick_exit, once, on the calling thread (the one the host
// calls modules on), before the first module is loaded: a handler
// registered earlier runs later, so the module's own exit handlers and
// static destructors run before it, while the host's made before it never
// run.
void hookModuleExit();

}  // namespace quillmark::host

// The threads a module started and left running, told from the host's own by
// counting the process's threads (platform::threadCount) before the module
// is loaded and after its plugin is taken down.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "host/module/module_loader.h"

namespace quillmark::host {

// How many threads beyond the `threadsBefore` counted before the module was
// loaded still run now. Any would run unmapped code once the module is
// closed, so the caller leaves it loaded then (LoadedModule::leaveOpen).
std::size_t threadsLeftRunning(std::size_t threadsBefore);

// ", started by F (FILE:LINE), G (FILE:LINE)": where in `module` the threads
// that still run were started, for those the host saw start
// (platform::notedThreadStarts), each named by the first frame in the
// module's code of the stack that started it. Where the host sees no thread
// start (Windows), ", running F (FILE:LINE)": the module's code each thread
// runs now (platform::runningThreadStacks). Empty when none is known. Ask
// while the module is still loaded.
std::string threadStartsText(const LoadedModule& module);

// A module that left a thread running after it was taken down. It stays
// loaded, and the process should end without running the module's static
// destructors (std::_Exit) once it has said so.
class ModuleStillRunning : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// After a command has taken the plugin down: when threads beyond
// `threadsBefore` still run, leaves `module` loaded and throws
// ModuleStillRunning naming it, saying that nothing is written.
void refuseThreadsLeftRunning(LoadedModule& module, std::size_t threadsBefore);

}  // namespace quillmark::host

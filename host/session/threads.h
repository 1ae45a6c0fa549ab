// The threads a module started and left running, told from the host's own by
// counting the process's threads (platform::threadCount) before the module
// is loaded and after its plugin is taken down.
#pragma once

#include <cstddef>

namespace quillmark::host {

// How many threads beyond the `threadsBefore` counted before the module was
// loaded still run now. Any would run unmapped code once the module is
// closed, so the caller leaves it loaded then (LoadedModule::leaveOpen).
std::size_t threadsLeftRunning(std::size_t threadsBefore);

}  // namespace quillmark::host

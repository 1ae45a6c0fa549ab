// How many threads this process has, to tell the threads a module started
// and left running from the host's own.
#pragma once

#include <cstddef>

namespace quillmark::host {

class LoadedModule;

// The process's threads now; 0 when the system cannot tell.
std::size_t threadCount();

// How many threads beyond the `threadsBefore` counted before `module` was
// loaded still run now that its plugin is taken down. Any would run unmapped
// code once the module is closed, so then the module is left loaded.
std::size_t threadsLeftRunning(LoadedModule& module, std::size_t threadsBefore);

}  // namespace quillmark::host

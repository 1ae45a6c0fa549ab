// Where the threads running now were started: the host sees every thread
// start that goes through the system's thread library from this program or
// a module it loaded, and keeps, for as long as each runs, the stack of the
// code that started it. So a thread a plugin left running can be named by
// the plugin's function that started it.
#pragma once

#include <vector>

namespace quillmark::host::platform {

// For each thread seen starting that still runs, the return addresses of
// the stack that started it, innermost first. Empty where the host cannot
// see threads start (Windows; a sanitizer's build, whose runtime sees them
// itself), or for threads started while its table was full.
std::vector<std::vector<const void*>> runningThreadStarts();

}  // namespace quillmark::host::platform

// This process: its program's file, its id and its threads; a word of the
// command line that starts another program; ending it at once.
#pragma once

#include <cstddef>
#include <string>

namespace quillmark::host::platform {

// This program's own file; empty when the system will not tell.
std::string programPath();
// This process's id.
long processId();
// How many threads the process has now; 0 when the system cannot tell.
std::size_t threadCount();

// Ends the process at once with `status`: no exit handler, static
// destructor or module's unloading code runs, and no buffer is flushed.
[[noreturn]] void endNow(int status) noexcept;

// Has `hook` called when anything in the process calls quick_exit (as
// std::at_quick_exit), where the C runtime has quick_exit at all.
void atQuickExit(void (*hook)());

}  // namespace quillmark::host::platform

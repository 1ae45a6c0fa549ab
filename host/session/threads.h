// How many threads this process has, to tell the threads a module started
// and left running from the host's own.
#pragma once

#include <cstddef>

namespace quillmark::host {

// The process's threads now; 0 when the system cannot tell.
std::size_t threadCount();

}  // namespace quillmark::host

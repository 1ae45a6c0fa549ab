// Where the program's replacement of operator new cannot count every
// allocation, it counts none rather than only some: a DLL built with mingw
// links its own operator new, which the replacement would not reach, and
// ThreadSanitizer's runtime brings an operator new of its own.

#include "host/profile/allocation_count.h"

namespace quillmark::host {

std::optional<std::uint64_t> allocationCount() noexcept { return std::nullopt; }

}  // namespace quillmark::host

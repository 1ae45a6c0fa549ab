// A DLL built with mingw links its own operator new, which this program's
// replacement would not reach: the program counts nothing rather than only
// its own allocations.

#include "host/profile/allocation_count.h"

namespace quillmark::host {

std::optional<std::uint64_t> allocationCount() noexcept { return std::nullopt; }

}  // namespace quillmark::host

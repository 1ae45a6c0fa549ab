// Counts every allocation made through the global operator new in this
// program: the program's replacement is the one the whole process uses where
// a loaded module's operator new resolves to the program's (ELF), so a
// module's allocations are counted too. A Windows DLL carries its own, which
// the program cannot see.
#pragma once

#include <cstdint>
#include <optional>

namespace quillmark::host {

// Allocations since the program started, the loaded modules' included;
// nullopt where a module's allocations are not counted (Windows).
std::optional<std::uint64_t> allocationCount() noexcept;

}  // namespace quillmark::host

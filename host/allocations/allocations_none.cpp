// Where the program's replacement of operator new cannot count every
// allocation, it counts none rather than only some: a DLL built with mingw
// links its own operator new, which the replacement would not reach, and
// ThreadSanitizer's runtime brings an operator new of its own.

#include "host/allocations/allocations.h"

namespace quillmark::host {

std::optional<std::uint64_t> allocationCount() noexcept { return std::nullopt; }

std::optional<std::uint64_t> liveBytes() noexcept { return std::nullopt; }

std::string_view uncountedReason() noexcept {
  return "allocations are not counted in this build: a Windows DLL carries its own operator new, "
         "and ThreadSanitizer's runtime brings one of its own, which the program cannot see";
}

AllocationRecording::AllocationRecording() = default;
AllocationRecording::~AllocationRecording() = default;
std::vector<RecordedBlock> AllocationRecording::stillLive() const { return {}; }

}  // namespace quillmark::host

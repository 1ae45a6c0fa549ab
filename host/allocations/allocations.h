// What the program's replacement of the global operator new sees: how many
// allocations were made, how many bytes are live, and, while a recording
// runs, who allocated the blocks still live. The replacement is the one the
// whole process uses where a loaded module's operator new resolves to the
// program's (ELF), so a module's allocations are counted too. A Windows DLL
// carries its own operator new, which the program cannot see, and
// ThreadSanitizer's runtime brings one of its own: there nothing is counted
// (uncountedReason says why), rather than only some.
//
// Only operator new is seen: a block from malloc is not counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmark::host {

// Allocations since the program started, the loaded modules' included;
// nullopt where allocations are not counted.
std::optional<std::uint64_t> allocationCount() noexcept;

// The bytes of the blocks allocated and not yet freed, each as large as the
// allocator made it (malloc_usable_size: a request is rounded up); nullopt
// where allocations are not counted.
std::optional<std::uint64_t> liveBytes() noexcept;

// Why this build counts no allocation, for a person; empty where it counts
// them.
std::string_view uncountedReason() noexcept;

// A block allocated while a recording ran and not freed since.
struct RecordedBlock {
  static constexpr std::size_t kMostCallers = 24;
  std::size_t bytes = 0;
  // Return addresses, innermost first: the allocator's own frames, then
  // whoever called operator new, and their callers.
  std::array<const void*, kMostCallers> callers{};
  std::size_t callerCount = 0;
};

// While one lives, every allocation made through operator new notes the
// stack that made it, until the block is freed: which code allocated what
// is still live. Noting a stack is far slower than counting, so a recording
// is for a window of work, not a whole run. One at a time; where allocations
// are not counted it records nothing.
class AllocationRecording {
 public:
  AllocationRecording();
  ~AllocationRecording();  // stops and forgets what it noted
  AllocationRecording(const AllocationRecording&) = delete;
  AllocationRecording& operator=(const AllocationRecording&) = delete;

  // The blocks allocated since it started that are live now.
  std::vector<RecordedBlock> stillLive() const;
};

}  // namespace quillmark::host

// Replacements of the global operator new and delete that count allocations
// and live bytes, and note who allocated while a recording runs.
//
// The count is a relaxed load and store rather than an atomic increment: what
// is counted runs on one thread, and a locked increment would add its own
// cost to every allocation it counts. (Another thread allocating at the same
// moment can lose a count, never corrupt one.) Live bytes are a level, not a
// tally: a lost update would stay wrong for the rest of the run, so they are
// added and taken away atomically.
//
// A block's bytes are its usable size (glibc's malloc_usable_size), read when
// it is allocated and again when it is freed, so the unsized operator delete
// takes away exactly what was added.

#include <execinfo.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

#include "host/allocations/allocations.h"

namespace quillmark::host {
namespace {

std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> live{0};

// --- The recording ------------------------------------------------------------

// The noted blocks' own storage comes from malloc, never from operator new,
// which would note it in turn.
template <typename T>
struct MallocAllocator {
  using value_type = T;
  MallocAllocator() = default;
  template <typename U>
  MallocAllocator(const MallocAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (void* block = std::malloc(n * sizeof(T))) return static_cast<T*>(block);
    throw std::bad_alloc();
  }
  void deallocate(T* block, std::size_t) noexcept { std::free(block); }
  template <typename U>
  bool operator==(const MallocAllocator<U>&) const noexcept {
    return true;
  }
};

using NotedBlocks =
    std::unordered_map<const void*, RecordedBlock, std::hash<const void*>,
                       std::equal_to<const void*>,
                       MallocAllocator<std::pair<const void* const, RecordedBlock>>>;

// Set only while an AllocationRecording lives; read by every allocation, so
// a relaxed load is all a run without one pays.
std::atomic<bool> recording{false};
std::mutex notedMutex;
NotedBlocks noted;
// True on a thread while the recording's own work allocates (stillLive's
// vector), which is not the work being recorded.
thread_local bool recordingBusy = false;

void note(const void* block, std::size_t bytes) noexcept {
  if (recordingBusy) return;
  recordingBusy = true;
  RecordedBlock made;
  made.bytes = bytes;
  made.callerCount = static_cast<std::size_t>(
      backtrace(const_cast<void**>(made.callers.data()), RecordedBlock::kMostCallers));
  try {
    const std::lock_guard<std::mutex> lock(notedMutex);
    noted.insert_or_assign(block, made);
  } catch (...) {
    // Out of memory for the note: the block goes unnamed, the allocation
    // itself succeeded.
  }
  recordingBusy = false;
}

void forget(const void* block) noexcept {
  const std::lock_guard<std::mutex> lock(notedMutex);
  noted.erase(block);
}

// --- Counting -------------------------------------------------------------------

void counted(void* block) noexcept {
  allocations.store(allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  const std::size_t bytes = malloc_usable_size(block);
  live.fetch_add(bytes, std::memory_order_relaxed);
  if (recording.load(std::memory_order_relaxed)) note(block, bytes);
}

void* allocate(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    counted(block);
    return block;
  }
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded)) {
    counted(block);
    return block;
  }
  throw std::bad_alloc();
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  live.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  if (recording.load(std::memory_order_relaxed)) forget(block);
  std::free(block);
}

}  // namespace

std::optional<std::uint64_t> allocationCount() noexcept {
  return allocations.load(std::memory_order_relaxed);
}

std::optional<std::uint64_t> liveBytes() noexcept { return live.load(std::memory_order_relaxed); }

std::string_view uncountedReason() noexcept { return {}; }

AllocationRecording::AllocationRecording() {
  // The first stack taken loads the unwinder (dlopen): here, not inside an
  // allocation the loader itself may be making.
  void* warm[2];
  backtrace(warm, 2);
  {
    const std::lock_guard<std::mutex> lock(notedMutex);
    noted.clear();
  }
  recording.store(true, std::memory_order_relaxed);
}

AllocationRecording::~AllocationRecording() {
  recording.store(false, std::memory_order_relaxed);
  const std::lock_guard<std::mutex> lock(notedMutex);
  noted.clear();
}

std::vector<RecordedBlock> AllocationRecording::stillLive() const {
  recordingBusy = true;
  std::vector<RecordedBlock> blocks;
  try {
    const std::lock_guard<std::mutex> lock(notedMutex);
    blocks.reserve(noted.size());
    for (const auto& [block, made] : noted) blocks.push_back(made);
  } catch (...) {
    recordingBusy = false;
    throw;
  }
  recordingBusy = false;
  return blocks;
}

}  // namespace quillmark::host

using quillmark::host::allocate;
using quillmark::host::allocateAligned;
using quillmark::host::release;

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }

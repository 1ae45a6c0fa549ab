// Seeing threads start on Linux: this program defines pthread_create and
// exports it (quillmark_platform's link option), so the module a host loads,
// and the C++ runtime's std::thread, bind to it rather than the C library's.
// It notes the stack that started the thread in a slot of a fixed table and
// starts the thread through the C library's pthread_create (dlsym
// RTLD_NEXT), with a start routine that frees the slot when the thread ends,
// however it ends (returning, pthread_exit and cancellation unwind through
// it). Nothing is allocated; a thread started while the table is full is
// started all the same, unnoted.
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include <atomic>

#include "host/platform/thread_starts.h"

#if defined(QUILLMARK_THREAD_STARTS_UNSEEN)

namespace quillmark::host::platform {

std::vector<std::vector<const void*>> runningThreadStarts() { return {}; }

}  // namespace quillmark::host::platform

#else

namespace quillmark::host::platform {

namespace {

constexpr int kSlots = 64;
constexpr int kFrames = 24;

enum SlotState : int { kFree, kTaking, kRunning };

struct Slot {
  std::atomic<int> state{kFree};
  void* (*start)(void*) = nullptr;
  void* argument = nullptr;
  int frameCount = 0;
  void* frames[kFrames];
};

Slot slots[kSlots];

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateFunction systemCreate() {
  static const CreateFunction create =
      reinterpret_cast<CreateFunction>(dlsym(RTLD_NEXT, "pthread_create"));
  return create;
}

Slot* takeSlot() {
  for (Slot& slot : slots) {
    int expected = kFree;
    if (slot.state.compare_exchange_strong(expected, kTaking, std::memory_order_acquire))
      return &slot;
  }
  return nullptr;
}

// The thread's start routine: the one asked for, then the slot freed as the
// thread ends.
void* startNoted(void* taken) {
  Slot& slot = *static_cast<Slot*>(taken);
  void* (*const start)(void*) = slot.start;
  void* const argument = slot.argument;
  struct Free {
    Slot& slot;
    ~Free() { slot.state.store(kFree, std::memory_order_release); }
  } free{slot};
  return start(argument);
}

// backtrace loads the unwinder the first time: done once here, before any
// thread of a module's starts.
[[gnu::constructor]] void loadUnwinder() {
  void* frame[1];
  backtrace(frame, 1);
}

}  // namespace

std::vector<std::vector<const void*>> runningThreadStarts() {
  std::vector<std::vector<const void*>> starts;
  for (const Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) != kRunning) continue;
    starts.emplace_back(slot.frames, slot.frames + slot.frameCount);
  }
  return starts;
}

}  // namespace quillmark::host::platform

using quillmark::host::platform::Slot;

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
  namespace platform = quillmark::host::platform;
  const platform::CreateFunction create = platform::systemCreate();
  Slot* const slot = platform::takeSlot();
  if (slot == nullptr) return create(thread, attributes, start, argument);
  slot->start = start;
  slot->argument = argument;
  slot->frameCount = backtrace(slot->frames, platform::kFrames);
  slot->state.store(platform::kRunning, std::memory_order_release);
  const int error = create(thread, attributes, &platform::startNoted, slot);
  if (error != 0) slot->state.store(platform::kFree, std::memory_order_release);
  return error;
}

#endif

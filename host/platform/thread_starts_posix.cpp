// Seeing threads start on Linux: this program defines pthread_create,
// pthread_join and pthread_detach and exports them (quillmark_platform's
// link option), so the module a host loads, and the C++ runtime's
// std::thread, bind to them rather than the C library's. pthread_create
// notes the stack that started the thread in a slot of a fixed table and
// starts the thread through the C library's (dlsym RTLD_NEXT), with a start
// routine that notes when the thread ends, however it ends (returning,
// pthread_exit and cancellation unwind through it); joining or detaching it
// notes that it is no longer joinable. The slot is free again once the
// thread has ended and is not joinable. Nothing is allocated; a thread
// started while the table is full is started all the same, unnoted.
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include <atomic>

#include "host/platform/thread_starts.h"

#if defined(QUILLMARK_THREAD_STARTS_UNSEEN)

namespace quillmark::host::platform {

std::vector<ThreadStart> notedThreadStarts() { return {}; }

std::vector<std::vector<const void*>> runningThreadStacks() { return {}; }

}  // namespace quillmark::host::platform

#else

namespace quillmark::host::platform {

namespace {

constexpr int kSlots = 64;
constexpr int kFrames = 24;

// A slot's state: free (0), being filled, or the bits of what its thread
// still is. Whichever clears the last bit frees the slot.
constexpr int kFree = 0;
constexpr int kTaking = -1;
constexpr int kRunning = 1;
constexpr int kJoinable = 2;

struct Slot {
  std::atomic<int> state{kFree};
  pthread_t thread{};  // while joinable
  void* (*start)(void*) = nullptr;
  void* argument = nullptr;
  int frameCount = 0;
  void* frames[kFrames];
};

Slot slots[kSlots];

// The C library's function `name`, of type F.
template <typename F>
F systemFunction(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using JoinFunction = int (*)(pthread_t, void**);
using DetachFunction = int (*)(pthread_t);

CreateFunction systemCreate() {
  static const auto create = systemFunction<CreateFunction>("pthread_create");
  return create;
}

JoinFunction systemJoin() {
  static const auto join = systemFunction<JoinFunction>("pthread_join");
  return join;
}

DetachFunction systemDetach() {
  static const auto detach = systemFunction<DetachFunction>("pthread_detach");
  return detach;
}

Slot* takeSlot() {
  for (Slot& slot : slots) {
    int expected = kFree;
    if (slot.state.compare_exchange_strong(expected, kTaking, std::memory_order_acquire))
      return &slot;
  }
  return nullptr;
}

void clear(Slot& slot, int bit) { slot.state.fetch_and(~bit, std::memory_order_acq_rel); }

// `thread` was joined or detached: it is no longer joinable.
void noteNotJoinable(pthread_t thread) {
  for (Slot& slot : slots) {
    const int state = slot.state.load(std::memory_order_acquire);
    if (state > 0 && (state & kJoinable) != 0 && pthread_equal(slot.thread, thread) != 0) {
      clear(slot, kJoinable);
      return;
    }
  }
}

// The thread's start routine: the one asked for, then noted as ended.
void* startNoted(void* taken) {
  Slot& slot = *static_cast<Slot*>(taken);
  void* (*const start)(void*) = slot.start;
  void* const argument = slot.argument;
  struct Ended {
    Slot& slot;
    ~Ended() { clear(slot, kRunning); }
  } ended{slot};
  return start(argument);
}

// backtrace loads the unwinder the first time: done once here, before any
// thread of a module's starts.
[[gnu::constructor]] void loadUnwinder() {
  void* frame[1];
  backtrace(frame, 1);
}

}  // namespace

std::vector<std::vector<const void*>> runningThreadStacks() { return {}; }

std::vector<ThreadStart> notedThreadStarts() {
  std::vector<ThreadStart> starts;
  for (const Slot& slot : slots) {
    const int state = slot.state.load(std::memory_order_acquire);
    if (state <= 0) continue;
    // Not braces around the two ends: those would make a list of the two.
    starts.push_back(
        {.frames = std::vector<const void*>(slot.frames, slot.frames + slot.frameCount),
         .running = (state & kRunning) != 0,
         .joinable = (state & kJoinable) != 0});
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
  int detachState = PTHREAD_CREATE_JOINABLE;
  if (attributes != nullptr) pthread_attr_getdetachstate(attributes, &detachState);
  const bool joinable = detachState == PTHREAD_CREATE_JOINABLE;
  slot->start = start;
  slot->argument = argument;
  slot->frameCount = backtrace(slot->frames, platform::kFrames);
  // Joinable from the start, so that the slot stays taken until the thread
  // is joined or detached, which only the caller can do once it has the
  // thread's id below; a detached thread's slot may be freed as soon as it
  // ends, so nothing is written to it after it starts.
  slot->state.store(joinable ? platform::kRunning | platform::kJoinable : platform::kRunning,
                    std::memory_order_release);
  const int error = create(thread, attributes, &platform::startNoted, slot);
  if (error != 0) {
    slot->state.store(platform::kFree, std::memory_order_release);
  } else if (joinable) {
    slot->thread = *thread;
  }
  return error;
}

extern "C" int pthread_join(pthread_t thread, void** result) {
  namespace platform = quillmark::host::platform;
  const int error = platform::systemJoin()(thread, result);
  if (error == 0) platform::noteNotJoinable(thread);
  return error;
}

extern "C" int pthread_detach(pthread_t thread) {
  namespace platform = quillmark::host::platform;
  const int error = platform::systemDetach()(thread);
  if (error == 0) platform::noteNotJoinable(thread);
  return error;
}

#endif

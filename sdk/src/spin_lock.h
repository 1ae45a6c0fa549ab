// A lock for the SDK's few process-wide lists that any thread may touch.
#pragma once

#include <atomic>
#include <thread>

namespace pluginsdk::detail {

// A spin lock rather than a mutex: it is held for a few stores, almost never
// contended, cheaper to take and release, and it never allocates, so what it
// guards cannot fail.
class SpinLock {
 public:
  void lock() noexcept {
    while (held_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() noexcept { held_.clear(std::memory_order_release); }

 private:
  std::atomic_flag held_ = ATOMIC_FLAG_INIT;
};

}  // namespace pluginsdk::detail

// Accounting of live wrappers: a count and a check of release order.

#include "pluginsdk/tracked_wrapper.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pluginsdk/host/world.h"
#include "sdk/src/spin_lock.h"

// Whether the process has one thread, where the C library says so (glibc
// from 2.32); elsewhere it is taken to have more, so the lock is always taken.
#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
static bool processHasOneThread() noexcept { return __libc_single_threaded != 0; }
#else
static bool processHasOneThread() noexcept { return false; }
#endif

namespace pluginsdk {
namespace {

// Wrappers may be made and dropped on any thread (a handle to the game
// wrapper can be released anywhere), so the list has a lock (SpinLock: it is
// taken for a few stores around every wrapper a plugin obtains).
using detail::SpinLock;

// Takes the lock only while the process has more than one thread. With one
// thread nothing else can touch the list, and the lock's atomic instruction is
// most of what tracking a wrapper costs; libstdc++ skips the atomics of
// shared_ptr counts the same way. A thread is only made by a running thread,
// so the check can never miss one that is already there.
class ListGuard {
 public:
  explicit ListGuard(SpinLock& lock) noexcept : lock_(processHasOneThread() ? nullptr : &lock) {
    if (lock_ != nullptr) lock_->lock();
  }
  ListGuard(const ListGuard&) = delete;
  ListGuard& operator=(const ListGuard&) = delete;
  ~ListGuard() {
    if (lock_ != nullptr) lock_->unlock();
  }

 private:
  SpinLock* lock_;
};

struct LiveList {
  SpinLock lock;
  TrackedWrapper* newest = nullptr;
  std::size_t count = 0;
  std::uint64_t made = 0;
  std::size_t outOfOrder = 0;
  host::OutOfOrderRelease lastOutOfOrder;
};

LiveList& liveList() {
  static LiveList list;
  return list;
}

// What the SDK call now making a wrapper on this thread said of it.
thread_local WrapperOrigin nextOrigin;

}  // namespace

namespace detail {
void nextWrapperFrom(const char* type, int operation, const void* caller) noexcept {
  nextOrigin.type = type;
  nextOrigin.operation = operation;
  nextOrigin.caller = caller;
}
}  // namespace detail

// The origin is whole before the wrapper joins the list, where other
// threads may read it under the lock.
TrackedWrapper::TrackedWrapper() noexcept : older_(nullptr), newer_(nullptr) {
  origin_ = nextOrigin;
  nextOrigin = WrapperOrigin{};
  const host::World& game = host::world();
  origin_.phase = game.phase();
  origin_.frame = game.frame();
  origin_.sceneChanges = game.sceneChanges();
  track();
}

TrackedWrapper::TrackedWrapper(const TrackedWrapper& other) noexcept
    : older_(nullptr), newer_(nullptr), origin_(other.origin_) {
  origin_.copyOf = other.origin_.serial;
  track();
}

void TrackedWrapper::track() noexcept {
  LiveList& list = liveList();
  const ListGuard guard(list.lock);
  origin_.serial = ++list.made;
  older_ = list.newest;
  if (older_ != nullptr) older_->newer_ = this;
  list.newest = this;
  ++list.count;
}

void TrackedWrapper::madeBy(const char* type, int operation, const void* caller) noexcept {
  LiveList& list = liveList();
  const ListGuard guard(list.lock);
  origin_.type = type;
  origin_.operation = operation;
  origin_.caller = caller;
}

TrackedWrapper::~TrackedWrapper() {
  LiveList& list = liveList();
  const ListGuard guard(list.lock);
  if (newer_ != nullptr) {
    ++list.outOfOrder;  // something obtained later is still alive
    list.lastOutOfOrder = {origin_, newer_->origin_};
    newer_->older_ = older_;
  } else {
    list.newest = older_;
  }
  if (older_ != nullptr) older_->newer_ = newer_;
  --list.count;
}

namespace host {

std::size_t World::liveWrappers() const noexcept {
  LiveList& list = liveList();
  const ListGuard guard(list.lock);
  return list.count;
}

std::uint64_t World::wrappersMade() const noexcept {
  LiveList& list = liveList();
  const ListGuard guard(list.lock);
  return list.made;
}

std::size_t World::outOfOrderReleases() const noexcept {
  LiveList& list = liveList();
  const ListGuard guard(list.lock);
  return list.outOfOrder;
}

std::vector<WrapperOrigin> World::liveWrappersMadeAfter(std::uint64_t serial) const {
  LiveList& list = liveList();
  std::vector<WrapperOrigin> found;
  // Reserved outside the lock, so that only a list that grew meanwhile
  // allocates under it.
  found.reserve(liveWrappers());
  const ListGuard guard(list.lock);
  for (const TrackedWrapper* each = list.newest; each != nullptr; each = each->older_) {
    if (each->origin_.serial > serial) found.push_back(each->origin_);
  }
  std::reverse(found.begin(), found.end());
  return found;
}

OutOfOrderRelease World::lastOutOfOrderRelease() const noexcept {
  LiveList& list = liveList();
  const ListGuard guard(list.lock);
  return list.lastOutOfOrder;
}

}  // namespace host
}  // namespace pluginsdk

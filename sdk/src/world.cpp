// The process's one simulated game world: call log, fault injection, misuse,
// drawables, the watched manager.

#include "pluginsdk/host/world.h"

#include <utility>

#include "pluginsdk/host/sdk_fault.h"
#include "sdk/src/spin_lock.h"

namespace pluginsdk::host {

namespace {

// Made on first use, out of line so that world(), which every SDK call asks
// for, stays a check of its guard and a load.
[[gnu::noinline]] World& makeWorld() {
  static World theWorld;
  return theWorld;
}

// The misuses a host asks about, kept apart from the world's layout: noted
// from any thread, under a lock, and never allocating.
struct KeptMisuses {
  pluginsdk::detail::SpinLock lock;
  std::uint64_t firstNumber = 0;  // of `first`; 0: none since the world's reset
  Misuse first;                   // the first since the world's reset
  Misuse latest;
};

KeptMisuses& keptMisuses() {
  static KeptMisuses kept;
  return kept;
}

}  // namespace

World& world() {
  static World& theWorld = makeWorld();
  return theWorld;
}

void World::clearCalls() noexcept {
  callCount_ = 0;
  calls_.clear();
}

void World::record(Operation operation, const void* caller) {
  if (logging_) calls_.push_back(operation);
  if (observer_ != nullptr) observer_->onCall(operation);
  if (callCount_ == failAt_) {
    failedCallCaller_ = caller;
    throw SdkFault(callCount_);
  }
}

void World::noteMisuse(Misuse misuse) noexcept {
  misuse.phase = phase();
  misuse.frame = frame();
  KeptMisuses& kept = keptMisuses();
  kept.lock.lock();
  const std::uint64_t number = misuses_.load(std::memory_order_relaxed) + 1;
  misuse.number = number;
  if (kept.firstNumber == 0) {
    kept.firstNumber = number;
    kept.first = misuse;
  }
  kept.latest = misuse;
  // Counted last, with release: whoever sees the count sees what it counts.
  misuses_.store(number, std::memory_order_release);
  kept.lock.unlock();
}

std::optional<Misuse> World::misuseAfter(std::uint64_t count) const noexcept {
  KeptMisuses& kept = keptMisuses();
  kept.lock.lock();
  std::optional<Misuse> found;
  if (misuses_.load(std::memory_order_relaxed) > count)
    found = kept.firstNumber > count ? kept.first : kept.latest;
  kept.lock.unlock();
  return found;
}

void World::draw(CanvasSink& sink) {
  // The host hands the canvas over; no SDK call of the plugin's makes it.
  pluginsdk::detail::nextWrapperFrom("CanvasWrapper", -1, nullptr);
  const CanvasWrapper canvas(sink);
  lengthCounted_ = 0;  // a pass knows only what it counted itself
  // A frame draws what was registered before it began: a drawable may
  // register another while it runs (which the deque allows without moving
  // the one running), and one that did so on every call would otherwise
  // keep the frame from ever ending. What it registers draws from the next
  // frame on. By index, and bounded by the size now too, in case a drawable
  // clears the list.
  const std::size_t registered = drawables_.size();
  for (std::size_t i = 0; i < registered && i < drawables_.size(); ++i) drawables_[i](canvas);
}

void World::watchManager(std::weak_ptr<ManagerWrapper> manager) noexcept {
  watchedManager_ = std::move(manager);
  watching_ = true;
  managerOwnersAtRegistrations_.clear();
}

bool World::noteRegistration() {
  if (closedToDrawables_) {
    ++drawablesDropped_;
    return false;
  }
  if (watching_) managerOwnersAtRegistrations_.push_back(watchedManager_.use_count());
  return true;
}

void World::reset() {
  scene = Scene{};
  canvasSize = {0, 0};
  textMeasure_ = nullptr;
  failAt_ = 0;
  failedCallCaller_ = nullptr;
  logging_ = true;
  observer_ = nullptr;
  clearCalls();
  drawables_.clear();
  closedToDrawables_ = false;
  drawablesDropped_ = 0;
  watchedManager_.reset();
  watching_ = false;
  managerOwnersAtRegistrations_.clear();
  lengthCounted_ = 0;
  KeptMisuses& kept = keptMisuses();
  kept.lock.lock();
  kept.firstNumber = 0;
  kept.lock.unlock();
}

SdkFault::SdkFault(std::uint64_t callNumber)
    : std::runtime_error("SDK call failed as the host asked"), callNumber_(callNumber) {}

SdkFault::~SdkFault() = default;

}  // namespace pluginsdk::host

// The simulated game behind the SDK's wrappers, filled in by a host program.
//
// Sections: the scene (what the game shows), the canvas (its size, how big
// text comes out on it), the call log and fault
// injection (what the plugin asked), misuse (what it asked that the game
// would crash on), wrapper accounting (what it still holds), drawables (what
// it registered) and the watched manager (how widely the plugin had shared
// its manager when it registered).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "pluginsdk/canvas_wrapper.h"
#include "pluginsdk/export.h"
#include "pluginsdk/host/call_observer.h"
#include "pluginsdk/host/canvas_sink.h"
#include "pluginsdk/host/manager.h"
#include "pluginsdk/host/misuse.h"
#include "pluginsdk/host/operations.h"
#include "pluginsdk/host/scene.h"

namespace pluginsdk::host {

using Drawable = std::function<void(CanvasWrapper)>;

// A release that broke the reverse order: the wrapper released, and the
// newest of those made after it, still alive then.
struct OutOfOrderRelease {
  WrapperOrigin released;
  WrapperOrigin stillAlive;
};

// How big text comes out on the host's canvas: what
// CanvasWrapper::MeasureString answers, from the fonts the host draws text
// with. Called on the plugin's thread, during its SDK calls.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // The width and height `text` (the plugin's bytes) takes at these scales,
  // canvas units, each rounded up; 0 by 0 for a scale the host cannot draw.
  virtual Vector2 measure(std::string_view text, float scaleX, float scaleY) = 0;
};

class PLUGINSDK_API World {
 public:
  Scene scene;

  // --- The canvas ----------------------------------------------------------
  // What CanvasWrapper::GetSize answers: the host sets its scene's canvas
  // (0 by 0 until it does).
  Vector2 canvasSize{0, 0};
  // What MeasureString answers from; without one (a build whose host draws
  // no text) it answers the SDK's own estimate, canvas_wrapper.cpp's.
  void setTextMeasure(TextMeasure* measure) noexcept { textMeasure_ = measure; }
  TextMeasure* textMeasure() const noexcept { return textMeasure_; }

  // --- Call log and fault injection -------------------------------------
  // Every SDK call a plugin makes is counted, logged (unless logging is off)
  // and shown to the observer, in that order.
  std::uint64_t callCount() const noexcept { return callCount_; }
  const std::vector<Operation>& calls() const noexcept { return calls_; }
  void setLogging(bool on) noexcept { logging_ = on; }
  bool logging() const noexcept { return logging_; }
  void setObserver(CallObserver* observer) noexcept { observer_ = observer; }
  // The call with this number (1-based, counted since clearCalls) throws
  // SdkFault instead of answering; 0 turns injection off.
  void failAtCall(std::uint64_t callNumber) noexcept { failAt_ = callNumber; }
  // Empties the log and restarts the count; injection and observer stay.
  void clearCalls() noexcept;
  // Where in the plugin the latest call made to fail (failAtCall) returns to:
  // the plugin's code that made it, so that a host told of no SdkFault can
  // name who swallowed it. Null before any; reset() clears it.
  const void* failedCallCaller() const noexcept { return failedCallCaller_; }

  // --- Misuse ------------------------------------------------------------
  // The thread the host calls the plugin on, said by the host from that
  // thread. From then on an SDK call from any other thread is misuse; until
  // then calls are taken from any thread.
  void callPluginOnThisThread() noexcept {
    pluginThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  // Misused calls since the process started, from any thread.
  std::uint64_t misuses() const noexcept { return misuses_.load(std::memory_order_acquire); }
  // The first misuse after the first `count` of them, as far as the world
  // kept it: the first since reset() when that came later, otherwise the
  // latest. Nothing when there were no more than `count`.
  std::optional<Misuse> misuseAfter(std::uint64_t count) const noexcept;
  // Told by the host each time it changes the scene while a pass runs (a car
  // list that changes length between two calls). The game never changes
  // within a pass, so an object gone since a wrapper was made is not the
  // plugin's misuse. Wrappers note the count when they are made.
  void noteSceneChange() noexcept { sceneChanges_.fetch_add(1, std::memory_order_relaxed); }
  std::uint64_t sceneChanges() const noexcept {
    return sceneChanges_.load(std::memory_order_relaxed);
  }

  // --- Wrapper accounting -------------------------------------------------
  std::size_t liveWrappers() const noexcept;
  // Wrappers made since the process started, copies included: the serial of
  // the newest.
  std::uint64_t wrappersMade() const noexcept;
  // Releases of a wrapper that was not the most recently obtained live one.
  std::size_t outOfOrderReleases() const noexcept;
  // The origins of the wrappers alive now that were made after the one with
  // this serial, oldest first.
  std::vector<WrapperOrigin> liveWrappersMadeAfter(std::uint64_t serial) const;
  // The latest of the outOfOrderReleases; empty origins before the first.
  OutOfOrderRelease lastOutOfOrderRelease() const noexcept;

  // --- What the host is doing -------------------------------------------
  // Noted in every wrapper made from now on, in the host's own numbering
  // (-1: nothing in particular), with the frame of a numbered phase.
  // Atomic, as wrappers are made on any thread while the host moves on.
  void setPhase(int phase, std::uint64_t frame = 0) noexcept {
    phase_.store(phase, std::memory_order_relaxed);
    frame_.store(frame, std::memory_order_relaxed);
  }
  int phase() const noexcept { return phase_.load(std::memory_order_relaxed); }
  std::uint64_t frame() const noexcept { return frame_.load(std::memory_order_relaxed); }

  // --- Drawables ----------------------------------------------------------
  std::deque<Drawable>& drawables() noexcept { return drawables_; }
  // Calls every drawable once with a canvas over `sink`.
  void draw(CanvasSink& sink);
  // Once the host has taken the plugin down, or unloads its module, a
  // drawable registered (by the plugin's destructor or a static destructor
  // of the module, say) would never be called and would hold code that is
  // about to go: RegisterDrawable drops it at once, while that code is still
  // loaded, and counts it. reset() opens the world again.
  void closeToDrawables() noexcept { closedToDrawables_ = true; }
  // How many were dropped that way since the last reset().
  std::size_t drawablesDropped() const noexcept { return drawablesDropped_; }

  // --- The watched manager ------------------------------------------------
  // Names the manager the host handed the plugin. From then on every
  // RegisterDrawable notes how many owners that manager had at that moment
  // (0 once it is gone), so a host can tell what the plugin had shared
  // before it registered. The world holds it weakly: watching adds no owner.
  void watchManager(std::weak_ptr<ManagerWrapper> manager) noexcept;
  // One entry per RegisterDrawable since the manager was named, in order.
  const std::vector<long>& managerOwnersAtRegistrations() const noexcept {
    return managerOwnersAtRegistrations_;
  }
  // Used by RegisterDrawable itself: false when the drawable is to be
  // dropped (closeToDrawables), counted as such.
  bool noteRegistration();

  // Back to an empty scene, log and drawables, with no manager watched, no
  // canvas size and no text measure;
  // accounting is not reset, as wrappers still alive stay counted, nor is the
  // count of misuses (nor the plugin's thread).
  void reset();

  // Used by the wrappers themselves: count, log and observe one call on `on`,
  // made from the plugin's code at `caller`, and throw if this is the call
  // to fail. Inline, as every SDK call makes it: a call from the plugin's
  // thread that is neither logged, observed nor failed only counts. A call
  // from another thread is misuse, named here; it is not counted, and the
  // caller must answer it without looking at the world (false).
  bool enter(Operation operation, const TrackedWrapper& on, const void* caller) {
    const std::thread::id plugin = pluginThread_.load(std::memory_order_relaxed);
    if (plugin != std::thread::id() && plugin != std::this_thread::get_id()) {
      noteMisuse({MisuseKind::WrongThread, operation, on.origin(), caller});
      return false;
    }
    ++callCount_;
    if (logging_ || observer_ != nullptr || callCount_ == failAt_) record(operation, caller);
    return true;
  }
  // Used by the wrappers: notes a misused call (its phase and frame are the
  // world's now). Allocates nothing, from any thread.
  void noteMisuse(Misuse misuse) noexcept;
  // Used by ArrayWrapper: the length the plugin was last told by Count in
  // this pass (0 before any), which a Get may still reach when the host has
  // shortened the list since.
  std::int32_t lengthCounted() const noexcept { return lengthCounted_; }
  void noteLengthCounted(std::int32_t length) noexcept { lengthCounted_ = length; }

 private:
  // The rest of enter: logs, observes, then throws if this is the call to
  // fail, noting its caller.
  void record(Operation operation, const void* caller);

  std::atomic<std::thread::id> pluginThread_{};
  std::atomic<std::uint64_t> misuses_{0};
  std::atomic<std::uint64_t> sceneChanges_{0};
  std::int32_t lengthCounted_ = 0;
  std::uint64_t callCount_ = 0;
  std::atomic<int> phase_{-1};
  std::atomic<std::uint64_t> frame_{0};
  std::uint64_t failAt_ = 0;
  bool logging_ = true;
  CallObserver* observer_ = nullptr;
  std::vector<Operation> calls_;
  std::deque<Drawable> drawables_;  // a deque: registering while drawing moves none
  bool closedToDrawables_ = false;
  std::size_t drawablesDropped_ = 0;
  std::weak_ptr<ManagerWrapper> watchedManager_;
  bool watching_ = false;  // an expired manager still gets its 0 noted
  std::vector<long> managerOwnersAtRegistrations_;
  const void* failedCallCaller_ = nullptr;  // last, so the inline enter's offsets stay
  TextMeasure* textMeasure_ = nullptr;
};

// The one world of this process, which every wrapper consults.
PLUGINSDK_API World& world();

}  // namespace pluginsdk::host

// The base of every wrapper the SDK hands out.
#pragma once

#include <cstdint>

#include "pluginsdk/export.h"

namespace pluginsdk {

namespace host {
class World;
}

// Where a wrapper came from, kept with it so that a host can name one a
// plugin held too long or released out of order. A copy keeps the origin of
// what it copied, with a serial of its own.
struct WrapperOrigin {
  const char* type = nullptr;    // "CarWrapper"; null for one the SDK did not make
  int operation = -1;            // the SDK call that made it (host::Operation); -1 for none
  const void* caller = nullptr;  // where in the plugin that call returns to
  int phase = -1;                // what the host was doing then, in its own numbering; -1: nothing
  std::uint64_t frame = 0;       // of a numbered phase
  std::uint64_t serial = 0;      // wrappers made before it, plus one
  std::uint64_t copyOf = 0;      // the serial of the wrapper it copies; 0 for none
  std::uint64_t sceneChanges = 0;  // the host's changes of the scene within passes, then
};

// Every wrapper object is tracked from construction to destruction, so the
// host can tell how many a plugin still holds and whether it released them in
// the reverse of the order it obtained them. A copy or a move makes a new
// tracked object; assignment changes what a wrapper refers to, not which
// object it is, so it leaves the tracking alone.
class PLUGINSDK_API TrackedWrapper {
 public:
  const WrapperOrigin& origin() const noexcept { return origin_; }

 protected:
  TrackedWrapper() noexcept;
  TrackedWrapper(const TrackedWrapper&) noexcept;
  TrackedWrapper& operator=(const TrackedWrapper&) noexcept { return *this; }
  ~TrackedWrapper();

  // For a wrapper whose own constructor is the SDK call: names the type, the
  // call and the plugin's code it returns to.
  void madeBy(const char* type, int operation, const void* caller) noexcept;

 private:
  friend class host::World;

  // Joins the list of live wrappers, as the newest, with the next serial.
  void track() noexcept;

  // Live wrappers form one list in order of construction (intrusive, so that
  // tracking never allocates).
  TrackedWrapper* older_;
  TrackedWrapper* newer_;
  WrapperOrigin origin_;
};

namespace detail {
// Names the next wrapper this thread makes: an SDK call says, just before it
// makes the wrapper it returns, what it makes, as which call, and where in
// the plugin it returns to (its __builtin_return_address(0)).
PLUGINSDK_API void nextWrapperFrom(const char* type, int operation, const void* caller) noexcept;
}  // namespace detail

}  // namespace pluginsdk

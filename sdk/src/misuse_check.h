// The check every SDK call on a wrapper of a game object makes, beside the
// one World::enter makes of every call (the thread): that the object is
// there. One rule for every such call but IsNull, which is how a plugin asks.
#pragma once

#include "pluginsdk/host/world.h"
#include "pluginsdk/tracked_wrapper.h"

// Where in the plugin the SDK function that says it returns to: a macro, as
// the return address must be that function's own.
#define PLUGINSDK_CALLER __builtin_return_address(0)

namespace pluginsdk::detail {

// After a call on `on` has looked up the game object it answers from:
// names the call as misuse when the object is absent. Not when the host has
// changed the scene within the pass since `on` was made: the game never
// does, so an object gone since then is the host's doing, not the plugin's
// (it answers as for a null wrapper all the same).
inline void requirePresent(host::World& game, bool present, host::Operation call,
                           const TrackedWrapper& on, const void* caller) noexcept {
  if (present || on.origin().sceneChanges != game.sceneChanges()) return;
  game.noteMisuse({host::MisuseKind::NullWrapper, call, on.origin(), caller});
}

}  // namespace pluginsdk::detail

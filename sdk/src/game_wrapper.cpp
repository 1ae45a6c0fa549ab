// The game as a whole, answered from the world's scene; a call from a thread
// the host does not call the plugin on is named as misuse and answered as
// for a game with nothing in it, without looking at the world.

#include "pluginsdk/game_wrapper.h"

#include <utility>

#include "pluginsdk/host/world.h"
#include "sdk/src/addresses.h"
#include "sdk/src/misuse_check.h"
#include "sdk/src/next_wrapper.h"

using pluginsdk::detail::AddressKind;
using pluginsdk::detail::makeAddress;
using pluginsdk::host::Operation;
using pluginsdk::host::World;
using pluginsdk::host::world;

bool GameWrapper::IsInReplay() const {
  World& game = world();
  if (!game.enter(Operation::IsInReplay, *this, PLUGINSDK_CALLER)) return false;
  return game.scene.inReplay;
}

CameraWrapper GameWrapper::GetCamera() const {
  World& game = world();
  const bool live =
      game.enter(Operation::GetCamera, *this, PLUGINSDK_CALLER) && game.scene.camera.has_value();
  PLUGINSDK_NEXT_WRAPPER(CameraWrapper, Operation::GetCamera);
  return CameraWrapper(live ? makeAddress(AddressKind::Camera, 1) : 0);
}

ReplayServerWrapper GameWrapper::GetGameEventAsReplay() const {
  World& game = world();
  const bool entered = game.enter(Operation::GetGameEventAsReplay, *this, PLUGINSDK_CALLER);
  const auto& scene = game.scene;
  const bool live = entered && scene.inReplay && scene.event.has_value();
  PLUGINSDK_NEXT_WRAPPER(ReplayServerWrapper, Operation::GetGameEventAsReplay);
  return ReplayServerWrapper(live ? makeAddress(AddressKind::ReplayEvent, 1) : 0);
}

void GameWrapper::RegisterDrawable(std::function<void(CanvasWrapper)> drawable) {
  World& game = world();
  // From another thread it is dropped: the host's list is its thread's.
  if (!game.enter(Operation::RegisterDrawable, *this, PLUGINSDK_CALLER)) return;
  // Dropped here, when dropped at all: the code it holds is still loaded.
  if (game.noteRegistration()) game.drawables().push_back(std::move(drawable));
}

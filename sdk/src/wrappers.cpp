// The game-object wrappers, answered from the world's scene. A call from a
// thread the host does not call the plugin on answers as for a null wrapper
// without looking at the world; a call on a null wrapper answers zeros, ""
// or a null wrapper; both are named as misuse first (misuse_check.h).

#include "pluginsdk/wrappers.h"

#include <algorithm>

#include "pluginsdk/host/world.h"
#include "sdk/src/addresses.h"
#include "sdk/src/misuse_check.h"
#include "sdk/src/next_wrapper.h"

using pluginsdk::detail::AddressKind;
using pluginsdk::detail::findCar;
using pluginsdk::detail::findPlayer;
using pluginsdk::detail::isLive;
using pluginsdk::detail::makeAddress;
using pluginsdk::detail::requirePresent;
using pluginsdk::host::MisuseKind;
using pluginsdk::host::Operation;
using pluginsdk::host::World;
using pluginsdk::host::world;

// The one call that never names an absent object as misuse, since asking is what it is for; from a
// thread the host does not call the plugin on, it answers true without looking at the scene.
bool ActorWrapper::IsNull() const {
  World& game = world();
  if (!game.enter(Operation::IsNull, *this, PLUGINSDK_CALLER)) return true;
  return !isLive(game.scene, address_);
}

// Misuse is judged by whether this object is live, but the answer comes from the scene's camera
// whenever one exists and the address is nonzero; otherwise the value-initialised target leaves
// PriHandle at zero.
ViewTarget BaseCameraWrapper::GetViewTarget() const {
  World& game = world();
  if (!game.enter(Operation::GetViewTarget, *this, PLUGINSDK_CALLER)) return {};
  const bool present = isLive(game.scene, address());
  requirePresent(game, present, Operation::GetViewTarget, *this, PLUGINSDK_CALLER);
  ViewTarget target{};
  const auto& camera = game.scene.camera;
  if (camera && address() != 0) target.PriHandle = camera->viewTarget;
  return target;
}

// Answers from the player found by owner_, not by this wrapper's own address; with no such player
// it gives an empty string after requirePresent has had its say.
std::string UnrealStringWrapper::ToString() const {
  World& game = world();
  if (!game.enter(Operation::ToString, *this, PLUGINSDK_CALLER)) return {};
  const pluginsdk::host::Player* owner = findPlayer(game.scene, owner_);
  requirePresent(game, owner != nullptr, Operation::ToString, *this, PLUGINSDK_CALLER);
  return owner == nullptr ? std::string() : owner->name;
}

// Once entered, the returned wrapper gets this address even when no player is found; only a failed
// enter gives it 0.
UnrealStringWrapper PlayerReplicationInfoWrapper::GetPlayerName() const {
  World& game = world();
  const bool entered = game.enter(Operation::GetPlayerName, *this, PLUGINSDK_CALLER);
  if (entered) {
    requirePresent(game, findPlayer(game.scene, address()) != nullptr, Operation::GetPlayerName,
                   *this, PLUGINSDK_CALLER);
  }
  // Placed after the checks, whose misuse note makes no wrapper, and right before the constructor,
  // which copies the thread's pending origin and clears it.
  PLUGINSDK_NEXT_WRAPPER(UnrealStringWrapper, Operation::GetPlayerName);
  return UnrealStringWrapper(entered ? address() : 0);
}

// Made from a handle the plugin holds, so it gets no pending origin; madeBy labels it under the
// list lock, and only then does enter log the call, whose result is not needed here.
PriWrapper::PriWrapper(std::uint64_t handle) : PlayerReplicationInfoWrapper(handle) {
  madeBy("PriWrapper", static_cast<int>(Operation::PriFromHandle), PLUGINSDK_CALLER);
  world().enter(Operation::PriFromHandle, *this, PLUGINSDK_CALLER);
}

// The car's address is derived from the player's, so a nonzero car wrapper is handed out only
// while that player is found.
CarWrapper PriWrapper::GetCar() const {
  World& game = world();
  bool live = false;
  if (game.enter(Operation::GetCar, *this, PLUGINSDK_CALLER)) {
    live = findPlayer(game.scene, address()) != nullptr;
    requirePresent(game, live, Operation::GetCar, *this, PLUGINSDK_CALLER);
  }
  PLUGINSDK_NEXT_WRAPPER(CarWrapper, Operation::GetCar);
  return CarWrapper(live ? makeAddress(AddressKind::PlayerCar, address()) : 0);
}

ProfileCameraSettings PriWrapper::GetCameraSettings() const {
  World& game = world();
  if (!game.enter(Operation::GetCameraSettings, *this, PLUGINSDK_CALLER)) return {};
  const pluginsdk::host::Player* player = findPlayer(game.scene, address());
  requirePresent(game, player != nullptr, Operation::GetCameraSettings, *this, PLUGINSDK_CALLER);
  return player == nullptr ? ProfileCameraSettings{} : player->camera;
}

// pri stays 0 when entry fails or no car is found, giving a PriWrapper of handle 0.
PriWrapper VehicleWrapper::GetPRI() const {
  World& game = world();
  std::uint64_t pri = 0;
  if (game.enter(Operation::GetPRI, *this, PLUGINSDK_CALLER)) {
    const auto car = findCar(game.scene, address());
    requirePresent(game, car.has_value(), Operation::GetPRI, *this, PLUGINSDK_CALLER);
    if (car) pri = car->pri;
  }
  PLUGINSDK_NEXT_WRAPPER(PriWrapper, Operation::GetPRI);
  return PriWrapper(pri, PriWrapper::Internal{});
}

namespace {
// The game's arrays count in 32 bits; a longer list shows its first 2^31-1.
std::int32_t lengthOf(const pluginsdk::host::ReplayEvent& event) {
  // For example, 3,000,000,000 cars come out as 2,147,483,647.
  const std::size_t count = event.cars.size();
  return count > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count);
}
}  // namespace

// The noted length lets a later Get in the same draw pass accept indices up to it even if the host
// shortens the list; World::draw sets it back to 0 each pass.
std::int32_t ArrayWrapper<CarWrapper>::Count() const {
  World& game = world();
  if (!game.enter(Operation::Count, *this, PLUGINSDK_CALLER)) return 0;
  const auto& event = game.scene.event;
  const bool present = event_ != 0 && event.has_value();
  requirePresent(game, present, Operation::Count, *this, PLUGINSDK_CALLER);
  if (!present) return 0;
  const std::int32_t length = lengthOf(*event);
  game.noteLengthCounted(length);
  return length;
}

CarWrapper ArrayWrapper<CarWrapper>::Get(std::int32_t index) const {
  World& game = world();
  const bool entered = game.enter(Operation::Get, *this, PLUGINSDK_CALLER);
  if (entered) {
    const auto& event = game.scene.event;
    const bool present = event_ != 0 && event.has_value();
    requirePresent(game, present, Operation::Get, *this, PLUGINSDK_CALLER);
    // Judged against the list as it stands and as the plugin last counted
    // it: the host may shorten it between a Count and the Get that follows
    // (the game never does within a pass), which is not the plugin's doing.
    const std::int32_t length = present ? lengthOf(*event) : 0;
    // Example: Count answered 5, then the host cut the list to 3. Get(4) tests 4 against max(3, 5)
    // = 5 and is no misuse; Get(5) is, and records index 5 with length 3.
    if (present && (index < 0 || index >= std::max(length, game.lengthCounted()))) {
      game.noteMisuse({MisuseKind::OutOfRange, Operation::Get, origin(), PLUGINSDK_CALLER, -1, 0,
                       index, length});
    }
  }
  PLUGINSDK_NEXT_WRAPPER(CarWrapper, Operation::Get);
  // An index past the end still gets an address; only a failed enter, a zero event or a negative
  // index yields CarWrapper(0).
  if (!entered || event_ == 0 || index < 0) return CarWrapper(0);
  return CarWrapper(makeAddress(AddressKind::EventCar, static_cast<std::uint64_t>(index)));
}

// When this event is absent, the array it returns holds 0, so its Count then answers 0 and its Get
// a CarWrapper(0).
ArrayWrapper<CarWrapper> GameEventWrapper::GetCars() const {
  World& game = world();
  bool live = false;
  if (game.enter(Operation::GetCars, *this, PLUGINSDK_CALLER)) {
    live = isLive(game.scene, address());
    requirePresent(game, live, Operation::GetCars, *this, PLUGINSDK_CALLER);
  }
  PLUGINSDK_NEXT_WRAPPER(ArrayWrapper<CarWrapper>, Operation::GetCars);
  return ArrayWrapper<CarWrapper>(live ? address() : 0);
}

/*
 * Checks wrapper addresses against the scene as it stands now. findPlayer checks the kind and
 * looks the handle up; findCar indexes the event's car list or reuses findPlayer for a player's
 * car; isLive picks the check that fits the address's kind.
 */
#include "sdk/src/addresses.h"

namespace pluginsdk::detail {

const host::Player* findPlayer(const host::Scene& scene, std::uint64_t handle) {
  // Handle 0 names no player, even though its kind bits read as Player.
  if (handle == 0 || kindOf(handle) != AddressKind::Player) return nullptr;
  const auto found = scene.players.find(handle);
  return found == scene.players.end() ? nullptr : &found->second;
}

std::optional<host::Car> findCar(const host::Scene& scene, std::uint64_t address) {
  switch (kindOf(address)) {
    case AddressKind::EventCar: {
      const std::uint64_t index = restOf(address);
      // An index at or past the end, such as 5 in a list of 5 cars, gives no car.
      if (!scene.event || index >= scene.event->cars.size()) return std::nullopt;
      return scene.event->cars[index];
    }
    case AddressKind::PlayerCar: {
      const host::Player* driver = findPlayer(scene, restOf(address));
      if (driver == nullptr || !driver->hasCar) return std::nullopt;
      // The car carries its driver's handle, which is the address's rest.
      return host::Car{restOf(address)};
    }
    default:
      return std::nullopt;
  }
}

bool isLive(const host::Scene& scene, std::uint64_t address) {
  switch (kindOf(address)) {
    case AddressKind::Player:
      return findPlayer(scene, address) != nullptr;
    case AddressKind::Camera:
      return scene.camera.has_value();
    case AddressKind::ReplayEvent:
      return scene.event.has_value();
    case AddressKind::EventCar:
    case AddressKind::PlayerCar:
      return findCar(scene, address).has_value();
  }
  // Kinds outside the enum, top byte 5 or more, end here as not live.
  return false;
}

}  // namespace pluginsdk::detail

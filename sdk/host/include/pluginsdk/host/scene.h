// What the simulated game shows: the scene a host fills in and the SDK's
// wrappers answer from, apart from the world so that code which only makes
// or reads scenes need not see the rest of it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pluginsdk/records.h"

namespace pluginsdk::host {

struct Player {
  std::string name;                // narrow bytes, passed through unchanged
  ProfileCameraSettings camera{};  // what GetCameraSettings answers
  bool hasCar = true;              // false: GetCar answers a null car
};

struct Car {
  std::uint64_t pri = 0;  // player handle of its driver; one naming no player: no player info
};

struct Camera {
  std::uint64_t viewTarget = 0;  // PriHandle of its view target; may name no player
};

struct ReplayEvent {
  std::vector<std::optional<Car>> cars;  // nullopt: a null car
};

// The bits a player handle may use: the SDK's wrapper addresses keep the top
// byte above them to say what kind of object an address names.
inline constexpr unsigned kPlayerHandleBits = 56;

// What the game is showing. Player handles are keys of `players`; any value
// below 2^kPlayerHandleBits but 0 may be used, and one that is no key names
// no player.
struct Scene {
  bool inReplay = false;
  std::optional<Camera> camera;  // nullopt: no active camera
  std::map<std::uint64_t, Player> players;
  std::optional<ReplayEvent> event;  // nullopt: no replay event
};

}  // namespace pluginsdk::host

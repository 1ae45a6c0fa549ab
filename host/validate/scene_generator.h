// Scenes made from a seed for `validate`: every link of the chain from game
// to viewed player sometimes null, car lists that change length between two
// calls, awkward names and settings.
#pragma once

#include <cstdint>

#include "pluginsdk/host/world.h"
#include "reference/car_list_changes.h"

namespace quillmark::host {

struct GeneratedScene {
  pluginsdk::host::Scene scene;
  // The event's car list as the pass goes: sometimes a shorter or longer
  // part of the scene's list each time the plugin asks for its count.
  reference::CarListChanges carChanges;
};

// The `index`th scene of `seed`; the same pair always gives the same scene.
GeneratedScene generateScene(std::uint64_t seed, std::uint64_t index);

}  // namespace quillmark::host

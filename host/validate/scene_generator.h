// Scenes made from a seed for `validate`: every link of the chain from game
// to viewed player sometimes null, car lists that change length between two
// calls, awkward names and settings.
#pragma once

#include <cstdint>

#include "scene/replay_scene.h"

namespace quillmark::host {

// The `index`th scene of `seed`; the same pair always gives the same scene.
// Its car list, as the pass goes, is sometimes a shorter or longer part of
// the scene's list each time the plugin asks for its count; its canvas is
// the default.
scene::ReplayScene generateScene(std::uint64_t seed, std::uint64_t index);

}  // namespace quillmark::host

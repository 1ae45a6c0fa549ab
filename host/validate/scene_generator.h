// Scenes and replays made from a seed for `validate`: every link of the chain
// from game to viewed player sometimes null, car lists that change length
// between two calls, awkward names and settings, and replays that change
// from frame to frame.
#pragma once

#include <cstdint>

#include "scene/replay_scene.h"

namespace quillmark::host {

// The `index`th scene of `seed`; the same pair always gives the same scene.
// Its car list, as the pass goes, is sometimes a shorter or longer part of
// the scene's list each time the plugin asks for its count; its canvas is
// the default.
scene::ReplayScene generateScene(std::uint64_t seed, std::uint64_t index);

// The `index`th replay of `seed`: a scene as generateScene makes them and a
// timeline of a few changes to it: the view target switching (to players
// without a car and to none too), cars demolished and back, players joining,
// the car list growing and shrinking, the event gone and back, the replay
// ending and starting, settings and names changing.
scene::ReplayScene generateReplay(std::uint64_t seed, std::uint64_t index);

// A replay of `seed` as a long one is watched: a scene as generateScene makes
// them, but in a replay with a camera, an event and players from its first
// frame, and a timeline that goes through one round of changes as
// generateReplay makes them (farther apart), the last putting the scene back
// as it started, again and again up to `frames`. From the second round on,
// the scene at a frame is the scene at the same frame of every other round:
// what a plugin sees is bounded, however long the replay runs.
struct LongReplay {
  scene::ReplayScene replay;
  std::uint64_t roundFrames = 0;  // how many frames a round of changes takes
};
LongReplay generateLongReplay(std::uint64_t seed, std::uint64_t frames);

}  // namespace quillmark::host

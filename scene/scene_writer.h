// Scene text in the format scene_reader.h reads, so that a scene made in
// memory (by the validator, say) can be written to a file and run again with
// `quillmark-host run --scene FILE`. Reading what is written gives the same
// scene back, up to the numbering of player handles: every float by its
// bits, every name by its bytes, every null link and car-list change.
#pragma once

#include <string>

#include "scene/replay_scene.h"

namespace quillmark::scene {

// The scene as scene-file text, its timeline included. Players get ids "p1",
// "p2", … over every player of any frame (zero-padded so that they sort as
// their handles do); a handle that names no player there is by then (0
// included) is written as null. A NaN setting is written by its bits, an
// infinite one as "Infinity" or "-Infinity", any other as its number; a
// name that is not UTF-8 as its bytes. Car-list changes are written under
// the event; a scene without an event has none to write, as none would
// apply.
std::string sceneText(const ReplayScene& scene);

}  // namespace quillmark::scene

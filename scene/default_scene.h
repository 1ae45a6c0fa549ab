// The scene drawn when none is given: a 3-versus-3 replay, six cars, the
// camera viewing "Ada".
#pragma once

#include <string_view>

#include "scene/replay_scene.h"

namespace quillmark::scene {

ReplayScene defaultScene();

// The default scene as scene-file text, which the reader takes every key a
// file leaves out from.
std::string_view defaultSceneText();

}  // namespace quillmark::scene

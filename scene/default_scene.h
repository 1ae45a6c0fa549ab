// The scene drawn when none is given: a 3-versus-3 replay, six cars, the
// camera viewing "Ada".
#pragma once

#include "scene/replay_scene.h"

namespace quillmark::scene {

ReplayScene defaultScene();

}  // namespace quillmark::scene

/*
 * Makes the default scene by reading an empty document over the default text.
 */
#include "scene/default_scene.h"

#include "scene/scene_reader.h"

namespace quillmark::scene {

ReplayScene defaultScene() { return readScene("{}", "the default scene"); }

}  // namespace quillmark::scene

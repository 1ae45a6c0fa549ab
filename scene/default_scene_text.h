// The default scene as scene-file text, apart from the default scene itself
// (default_scene.h): the reader takes every key a file leaves out from this
// text, and the default scene is what the reader makes of an empty file, so
// the text is below both.
#pragma once

#include <string_view>

namespace quillmark::scene {

std::string_view defaultSceneText();

}  // namespace quillmark::scene

// What a test of the scene writer asks of a scene written and read back:
// exactly the scene it was, up to the numbering of player handles.
#pragma once

#include <string>

#include "scene/replay_scene.h"

namespace quillmark::scene {

// Exactly the scene, up to the renumbering of handles: floats by their bits,
// names by their bytes. Reports every difference as a test failure naming
// `where`.
void expectSameScene(const ReplayScene& written, const ReplayScene& read, const std::string& where);

}  // namespace quillmark::scene

// A generated scene or replay that failed a check, written where a person can
// look at it: the scene, its timeline included, as a file `quillmark-host run
// --scene FILE` reads, and, where this build draws pictures, the expected and
// the drawn frame.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "canvas/recorded_frame.h"
#include "scene/replay_scene.h"

namespace quillmark::host {

struct FailureFiles {
  std::string sceneFile;              // FOLDER/STEM.scene.json
  std::vector<std::string> pictures;  // FOLDER/STEM.expected.png, FOLDER/STEM.drawn.png
};

// Writes the files under `folder` (made when missing), each whole or not at
// all; a picture of each frame given: without an `expected` one (a failure
// that is no difference), only the drawn one's; without either (a failure
// that came before anything was drawn, or of what is no frame), none.
// Throws std::runtime_error naming what could not be written.
FailureFiles writeFailureFiles(const std::filesystem::path& folder, const std::string& stem,
                               const scene::ReplayScene& scene,
                               const canvas::RecordedFrame* expected,
                               const canvas::RecordedFrame* drawn);

}  // namespace quillmark::host

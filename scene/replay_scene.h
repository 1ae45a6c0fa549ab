// The one record of a replay scene: everything a pass is drawn from, whether
// it came from a scene file, the default, the validator's generator or a
// fuzzer's bytes.
#pragma once

#include "canvas/canvas_size.h"
#include "pluginsdk/host/scene.h"
#include "scene/car_list_changes.h"

namespace quillmark::scene {

struct ReplayScene {
  // What the game shows as each pass starts.
  pluginsdk::host::Scene scene;
  // How the event's car list changes while a pass runs (a scene file's
  // event.changes); a host applies them afresh to each frame.
  CarListChanges carChanges;
  // The canvas the frames are drawn on.
  canvas::CanvasSize canvas;
};

}  // namespace quillmark::scene

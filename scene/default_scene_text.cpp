#include "scene/default_scene_text.h"

namespace quillmark::scene {

namespace {

// In the file format, so that a key a file leaves out takes exactly what
// the default has, read by the same code. It gives no canvas: the default
// size is CanvasSize's own.
constexpr std::string_view kDefaultSceneText = R"({
  "replay": true,
  "camera": { "view_target": "ada" },
  "event": { "cars": [ { "player": "ada" }, { "player": "bea" }, { "player": "cyd" },
                       { "player": "dov" }, { "player": "eli" }, { "player": "fay" } ] },
  "players": {
    "ada": { "name": "Ada", "camera": { "FOV": 110, "Height": 100, "Angle": -3,
        "Distance": 270, "Stiffness": 0.5, "SwivelSpeed": 4.7, "TransitionSpeed": 1.2 } },
    "bea": { "name": "Bea", "camera": { "FOV": 109, "Height": 110, "Angle": -4,
        "Distance": 280, "Stiffness": 0.4, "SwivelSpeed": 5, "TransitionSpeed": 1 } },
    "cyd": { "name": "Cyd", "camera": { "FOV": 110, "Height": 90, "Angle": -5,
        "Distance": 260, "Stiffness": 0.6, "SwivelSpeed": 3.5, "TransitionSpeed": 1.3 } },
    "dov": { "name": "Dov", "camera": { "FOV": 108, "Height": 100, "Angle": -3,
        "Distance": 270, "Stiffness": 0.35, "SwivelSpeed": 4, "TransitionSpeed": 1.1 } },
    "eli": { "name": "Eli", "camera": { "FOV": 110, "Height": 120, "Angle": -2,
        "Distance": 290, "Stiffness": 0.45, "SwivelSpeed": 6, "TransitionSpeed": 1.4 } },
    "fay": { "name": "Fay", "camera": { "FOV": 107, "Height": 100, "Angle": -4,
        "Distance": 250, "Stiffness": 0.55, "SwivelSpeed": 4.5, "TransitionSpeed": 1 } }
  }
})";

}  // namespace

std::string_view defaultSceneText() { return kDefaultSceneText; }

}  // namespace quillmark::scene

// What a scene calls for, worked out from the scene and the rules alone and
// never from the plugin's code: which cars get a panel, in a car list that
// may change while the pass runs, and each panel's calls.
#pragma once

#include <string_view>
#include <vector>

#include "canvas/op_names.h"
#include "pluginsdk/host/scene.h"
#include "scene/car_list_changes.h"

namespace quillmark::reference {

// The plugin class whose panel this is: a module of another class draws
// something else, and no frame here applies to it.
inline constexpr std::string_view kPluginClass = "Quillmark";

// The canvas calls of one complete pass over `scene`, whose event's car list
// changes as `changes` says. Numbers appear as snprintf's "%f" prints them.
std::vector<canvas::CanvasOp> expectedFrame(const pluginsdk::host::Scene& scene,
                                            const scene::CarListChanges& changes = {});

}  // namespace quillmark::reference

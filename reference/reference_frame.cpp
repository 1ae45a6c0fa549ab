#include "reference/reference_frame.h"

#include "reference/reference_panel.h"

namespace quillmark::reference {

namespace {

using pluginsdk::host::Operation;
using pluginsdk::host::Player;
using scene::applyCarListChanges;

const Player* playerAt(const pluginsdk::host::Scene& scene, std::uint64_t handle) {
  if (handle == 0) return nullptr;
  const auto found = scene.players.find(handle);
  return found == scene.players.end() ? nullptr : &found->second;
}

}  // namespace

std::vector<canvas::CanvasOp> expectedFrame(const pluginsdk::host::Scene& scene,
                                            const scene::CarListChanges& changes) {
  std::vector<canvas::CanvasOp> ops;
  // Every link from the game to the viewed player must be there.
  if (!scene.inReplay || !scene.camera || !scene.event) return ops;
  const Player* viewed = playerAt(scene, scene.camera->viewTarget);
  if (viewed == nullptr) return ops;

  // The list's count is asked once to see whether there are cars, then again
  // before every index; the list may change before any of those calls.
  scene::CarList cars = scene.event->cars;
  std::uint64_t counts = 0;
  std::uint64_t gets = 0;
  applyCarListChanges(changes, Operation::Count, ++counts, cars);
  if (cars.empty()) return ops;
  for (std::size_t i = 0;; ++i) {
    applyCarListChanges(changes, Operation::Count, ++counts, cars);
    if (i >= cars.size()) break;
    applyCarListChanges(changes, Operation::Get, ++gets, cars);
    if (i >= cars.size() || !cars[i]) continue;              // a null car
    if (playerAt(scene, cars[i]->pri) == nullptr) continue;  // no player info
    if (!viewed->hasCar) continue;
    // Always the viewed player's panel, whoever drives the car.
    appendReferencePanel(ops, viewed->name, viewed->camera);
  }
  return ops;
}

}  // namespace quillmark::reference

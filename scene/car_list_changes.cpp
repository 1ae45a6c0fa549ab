/*
 * Scripts a pass's car list: the observer numbers Count and Get calls separately and, before each,
 * swaps in any change due at that number and tells the world.
 */
#include "scene/car_list_changes.h"

#include "pluginsdk/host/world.h"

namespace quillmark::scene {

using pluginsdk::host::Operation;

bool applyCarListChanges(const CarListChanges& changes, Operation before, std::uint64_t nth,
                         CarList& cars) {
  bool applied = false;
  for (const CarListChange& change : changes) {
    // All matching changes apply in turn, so when two are listed for the same call the later one
    // wins.
    if (change.before == before && change.nth == nth) {
      cars = change.cars;
      applied = true;
    }
  }
  return applied;
}

void CarListChanger::onCall(Operation operation) {
  std::uint64_t nth = 0;
  if (operation == Operation::Count) {
    nth = ++counts_;
  } else if (operation == Operation::Get) {
    nth = ++gets_;
  } else {
    return;
  }
  pluginsdk::host::World& world = pluginsdk::host::world();
  auto& event = world.scene.event;
  if (event && applyCarListChanges(changes_, operation, nth, event->cars)) world.noteSceneChange();
}

}  // namespace quillmark::scene

#include "scene/car_list_changes.h"

#include "pluginsdk/host/world.h"

namespace quillmark::scene {

using pluginsdk::host::Operation;

void applyCarListChanges(const CarListChanges& changes, Operation before, std::uint64_t nth,
                         CarList& cars) {
  for (const CarListChange& change : changes) {
    if (change.before == before && change.nth == nth) cars = change.cars;
  }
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
  auto& event = pluginsdk::host::world().scene.event;
  if (event) applyCarListChanges(changes_, operation, nth, event->cars);
}

}  // namespace quillmark::scene

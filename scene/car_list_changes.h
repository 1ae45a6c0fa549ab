// A replay event's car list that changes while a pass runs, as the game's
// may: one description, applied to the world by one observer and followed
// by whatever works out what a pass should draw.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pluginsdk/host/call_observer.h"
#include "pluginsdk/host/operations.h"
#include "pluginsdk/host/scene.h"

namespace quillmark::scene {

using CarList = std::vector<std::optional<pluginsdk::host::Car>>;  // nullopt: a null car

// Just before the plugin's `nth` call (1-based, counted from the start of the
// pass) of `before`, the event's car list becomes `cars`.
struct CarListChange {
  pluginsdk::host::Operation before = pluginsdk::host::Operation::Count;
  std::uint64_t nth = 1;
  CarList cars;
};

using CarListChanges = std::vector<CarListChange>;

// Makes the changes in the world's scene as the plugin's calls arrive, and
// tells the world of each (World::noteSceneChange). One changer serves one
// pass; a scene without a replay event is left alone.
class CarListChanger final : public pluginsdk::host::CallObserver {
 public:
  explicit CarListChanger(const CarListChanges& changes) : changes_(changes) {}
  void onCall(pluginsdk::host::Operation operation) override;

 private:
  const CarListChanges& changes_;
  std::uint64_t counts_ = 0;
  std::uint64_t gets_ = 0;
};

// Applies to `cars` every change due just before the `nth` call of `before`;
// whether any was.
bool applyCarListChanges(const CarListChanges& changes, pluginsdk::host::Operation before,
                         std::uint64_t nth, CarList& cars);

}  // namespace quillmark::scene

// Keeps every name it draws: each frame adds the names of the cars' players
// to a member vector that nothing ever empties, so in a long replay its
// memory grows without end. Every frame is drawn right; only memory-growth
// sees it.
#include <cstdint>
#include <string>
#include <vector>

#include "pluginsdk/plugin_entry.h"

namespace {
class KeepsEveryName final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) { draw(canvas); });
  }

 private:
  void draw(CanvasWrapper& canvas) {
    if (!gameHandle->IsInReplay()) return;
    const ReplayServerWrapper replay = gameHandle->GetGameEventAsReplay();
    if (replay.IsNull()) return;
    const ArrayWrapper<CarWrapper> cars = replay.GetCars();
    for (std::int32_t i = 0; i < cars.Count(); ++i) {
      const CarWrapper car = cars.Get(i);
      if (car.IsNull()) continue;
      const PriWrapper pri = car.GetPRI();
      if (pri.IsNull()) continue;
      namesDrawn_.push_back(pri.GetPlayerName().ToString());
    }
    canvas.SetColor(255, 255, 255, 255);
    canvas.SetPosition({10, 10});
    canvas.DrawString(std::to_string(cars.Count()) + " cars", 1.0f, 1.0f, false, false);
  }

  std::vector<std::string> namesDrawn_;
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(KeepsEveryName, "KeepsEveryName", "0.0.0.1", 0x10);

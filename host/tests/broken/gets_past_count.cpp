// Broken on purpose: counts the live cars with a loop that runs to Count()
// itself (`<=`), one Get past the end of the list. The simulated world
// answers a null car; the game would read past its array.
#include <cstdint>
#include <string>

#include "pluginsdk/plugin_entry.h"

namespace {
class GetsPastCount final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) { draw(canvas); });
  }

 private:
  void draw(CanvasWrapper& canvas) {
    const ReplayServerWrapper replay = gameHandle->GetGameEventAsReplay();
    if (replay.IsNull()) return;
    const ArrayWrapper<CarWrapper> cars = replay.GetCars();
    std::int32_t live = 0;
    for (std::int32_t i = 0; i <= cars.Count(); ++i) {
      const CarWrapper car = cars.Get(i);
      if (!car.IsNull()) ++live;
    }
    canvas.SetPosition({10, 10});
    canvas.DrawString(std::to_string(live), 1.0f, 1.0f, false, false);
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(GetsPastCount, "GetsPastCount", "0.0.0.1", 0x10);

// Not broken: a cache that warms up. Keeps the line it drew for each player
// it has viewed, and the car count of each of its first 1,500 frames; both
// stop growing, the one once every player was viewed, the other after those
// frames, so memory-growth must pass it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pluginsdk/plugin_entry.h"

namespace {
constexpr std::size_t kFramesKept = 1500;

class WarmsACache final : public BakkesMod::Plugin::BakkesModPlugin {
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
    if (carCounts_.size() < kFramesKept) carCounts_.push_back(cars.Count());
    const CameraWrapper camera = gameHandle->GetCamera();
    if (camera.IsNull()) return;
    const PriWrapper viewed(camera.GetViewTarget().PriHandle);
    if (viewed.IsNull()) return;
    const std::string name = viewed.GetPlayerName().ToString();
    auto line = lines_.find(name);
    if (line == lines_.end()) line = lines_.emplace(name, "viewing " + name).first;
    canvas.SetColor(255, 255, 255, 255);
    canvas.SetPosition({10, 10});
    canvas.DrawString(line->second, 1.0f, 1.0f, false, false);
  }

  std::map<std::string, std::string> lines_;
  std::vector<std::int32_t> carCounts_;
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(WarmsACache, "WarmsACache", "0.0.0.1", 0x10);

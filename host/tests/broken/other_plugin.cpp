// Not Quillmark, and not broken: a plugin of another class that draws one
// overlay line, the number of cars and who is viewed. It must pass every
// check that holds for every plugin, and the checks of Quillmark's own
// panel must not apply to it.
#include <string>

#include "pluginsdk/plugin_entry.h"

namespace {
class OtherPlugin final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) { drawLine(canvas); });
  }

 private:
  // Wrappers are scoped locals, released in reverse order however the pass
  // ends.
  void drawLine(CanvasWrapper& canvas) {
    if (!gameHandle->IsInReplay()) return;
    const CameraWrapper camera = gameHandle->GetCamera();
    if (camera.IsNull()) return;
    const PriWrapper viewed(camera.GetViewTarget().PriHandle);
    const ReplayServerWrapper replay = gameHandle->GetGameEventAsReplay();
    if (replay.IsNull()) return;
    const ArrayWrapper<CarWrapper> cars = replay.GetCars();
    std::string line = std::to_string(cars.Count()) + " cars, viewing ";
    if (viewed.IsNull()) {
      line += "nobody";
    } else {
      const UnrealStringWrapper name = viewed.GetPlayerName();
      line += name.ToString();
    }
    canvas.SetColor(255, 255, 255, 255);
    canvas.SetPosition({10, 10});
    canvas.DrawString(line, 1.0f, 1.0f, false, false);
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(OtherPlugin, "OtherPlugin", "0.0.0.1", 0x10);

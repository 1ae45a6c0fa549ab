// LiveCars: while a replay is shown, one line in the canvas's top-right
// corner with how many cars in it have a player and whose view the camera
// shows, e.g. "Live cars: 6, viewing Ada", in an outlined box sized to it.
#include <cstdint>
#include <string>

#include "pluginsdk/canvas_wrapper.h"
#include "pluginsdk/game_wrapper.h"
#include "pluginsdk/plugin_entry.h"
#include "pluginsdk/wrappers.h"

namespace {

class LiveCars final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    // Without a game there is nothing to draw from.
    if (!gameHandle) return;
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) { draw(canvas); });
  }

 private:
  // Asks the game for everything anew in every pass and keeps no wrapper
  // past it; a failure of the SDK is left to reach the host.
  void draw(CanvasWrapper& canvas) {
    if (!gameHandle->IsInReplay()) return;
    const ReplayServerWrapper replay = gameHandle->GetGameEventAsReplay();
    if (replay.IsNull()) return;

    // The list may change length while it is read, so its count is asked
    // before every index.
    const ArrayWrapper<CarWrapper> cars = replay.GetCars();
    std::int32_t live = 0;
    for (std::int32_t i = 0; i < cars.Count(); ++i) {
      const CarWrapper car = cars.Get(i);
      if (!car.IsNull() && !car.GetPRI().IsNull()) ++live;
    }

    std::string line = "Live cars: " + std::to_string(live);
    const CameraWrapper camera = gameHandle->GetCamera();
    if (!camera.IsNull()) {
      const PriWrapper viewed(camera.GetViewTarget().PriHandle);
      if (!viewed.IsNull()) line += ", viewing " + viewed.GetPlayerName().ToString();
    }

    // The box holds the text as the host draws it (and its shadow, 2 units
    // right and down), 10 units from the canvas's top-right corner.
    constexpr int kMargin = 10, kPadding = 5, kShadow = 2;
    const Vector2 size = canvas.GetSize();
    const Vector2 text = canvas.MeasureString(line, 1.0f, 1.0f);
    const Vector2 topLeft{size.X - kMargin - text.X - kShadow - 2 * kPadding, kMargin};
    const Vector2 bottomRight{size.X - kMargin, kMargin + text.Y + kShadow + 2 * kPadding};
    canvas.SetColor(0, 0, 0, 120);
    canvas.DrawRect(topLeft, bottomRight);
    canvas.SetColor(255, 255, 255, 255);
    canvas.DrawBox(topLeft, bottomRight);
    canvas.SetPosition({topLeft.X + kPadding, topLeft.Y + kPadding});
    canvas.DrawString(line, 1.0f, 1.0f, true, false);
  }
};

}  // namespace

PLUGINSDK_DEFINE_PLUGIN(LiveCars, "Live cars", "0.1.0.0", 0x10);

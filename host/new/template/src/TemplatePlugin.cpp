#include "src/TemplatePlugin.h"

#include <cstdint>
#include <string>

#include "pluginsdk/game_wrapper.h"
#include "pluginsdk/plugin_entry.h"
#include "pluginsdk/wrappers.h"

namespace {

// The picture's text at scale 1 is 17 pixels high and a digit 10 wide;
// mixed text averages under 10 a character (the authors' guide gives the
// figures for each scale).
constexpr float kScale = 1.0f;
constexpr int kLineHeight = 17;
constexpr int kCharacterWidth = 10;
constexpr int kMargin = 6;
constexpr Vector2 kTopLeft{20, 20};

}  // namespace

void TemplatePlugin::onLoad() {
  // Without a game there is nothing to draw from.
  if (!gameHandle) return;
  gameHandle->RegisterDrawable([this](CanvasWrapper canvas) { draw(canvas); });
}

// Asks the game anew in every pass and keeps no wrapper past it: each is a
// local, released in the reverse order it was made. A failure of the SDK
// is left to reach the host.
std::string TemplatePlugin::line() const {
  if (!gameHandle->IsInReplay()) return "";
  const ReplayServerWrapper replay = gameHandle->GetGameEventAsReplay();
  if (replay.IsNull()) return "";

  std::string text = "Viewing nobody";
  const CameraWrapper camera = gameHandle->GetCamera();
  if (!camera.IsNull()) {
    const PriWrapper viewed(camera.GetViewTarget().PriHandle);
    if (!viewed.IsNull()) text = "Viewing " + viewed.GetPlayerName().ToString();
  }
  // Stay below Count, and let a car be null: validate shortens the list
  // between calls, which the game never does within a pass.
  const ArrayWrapper<CarWrapper> cars = replay.GetCars();
  std::int32_t present = 0;
  for (std::int32_t i = 0; i < cars.Count(); ++i) {
    if (!cars.Get(i).IsNull()) ++present;
  }
  return text + " - " + std::to_string(present) + " cars";
}

void TemplatePlugin::draw(CanvasWrapper& canvas) const {
  const std::string text = line();
  if (text.empty()) return;
  const int width = static_cast<int>(text.size()) * kCharacterWidth + 2 * kMargin;
  const int height = kLineHeight + 2 * kMargin;
  canvas.SetColor(0, 0, 0, 160);
  canvas.DrawRect(kTopLeft, {kTopLeft.X + width, kTopLeft.Y + height});
  canvas.SetColor(255, 255, 255, 255);
  canvas.SetPosition({kTopLeft.X + kMargin, kTopLeft.Y + kMargin});
  canvas.DrawString(text, kScale, kScale, true, false);
}

// class, display name, version (major.minor.patch.build), type flags
PLUGINSDK_DEFINE_PLUGIN(TemplatePlugin, "TemplatePlugin", "0.1.0.0", 0x10);

#include "src/TemplatePlugin.h"

#include <cstdint>
#include <string>

#include "pluginsdk/game_wrapper.h"
#include "pluginsdk/plugin_entry.h"
#include "pluginsdk/wrappers.h"

namespace {

// The panel sits this far from the canvas's bottom-right corner, its text
// this far inside it; the shadow falls 2 units right and down of the text.
constexpr float kScale = 1.0f;
constexpr int kMargin = 20;
constexpr int kPadding = 6;
constexpr int kShadow = 2;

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
  // Sized to the text as the host draws it, in any script, and anchored to
  // the canvas's bottom-right corner, whatever the canvas.
  const Vector2 size = canvas.GetSize();
  const Vector2 measured = canvas.MeasureString(text, kScale, kScale);
  const Vector2 bottomRight{size.X - kMargin, size.Y - kMargin};
  const Vector2 topLeft{bottomRight.X - measured.X - kShadow - 2 * kPadding,
                        bottomRight.Y - measured.Y - kShadow - 2 * kPadding};
  canvas.SetColor(0, 0, 0, 160);
  canvas.DrawRect(topLeft, bottomRight);
  canvas.SetColor(255, 255, 255, 255);
  canvas.SetPosition({topLeft.X + kPadding, topLeft.Y + kPadding});
  canvas.DrawString(text, kScale, kScale, true, false);
}

// class, display name, version (major.minor.patch.build), type flags
PLUGINSDK_DEFINE_PLUGIN(TemplatePlugin, "TemplatePlugin", "0.1.0.0", 0x10);

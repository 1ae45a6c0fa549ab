// Broken on purpose: shows the time it draws at, so the same scenes drawn
// twice, each from a fresh load, give different frames: what it draws
// depends on something besides the scene and its own past frames.
#include <chrono>
#include <string>

#include "pluginsdk/plugin_entry.h"

namespace {
class DrawsDifferently final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) {
      if (!gameHandle->IsInReplay()) return;
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      canvas.SetPosition({10, 10});
      canvas.DrawString("at " + std::to_string(now.count()), 1.0f, 1.0f, false, false);
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(DrawsDifferently, "DrawsDifferently", "0.0.0.1", 0x10);

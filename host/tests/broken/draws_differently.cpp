// Broken on purpose: shows how many frames it has drawn, so the same scene
// drawn twice gives two different frames.
#include <string>

#include "pluginsdk/plugin_entry.h"

namespace {
class DrawsDifferently final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) {
      if (!gameHandle->IsInReplay()) return;
      ++frames_;
      canvas.SetPosition({10, 10});
      canvas.DrawString("frame " + std::to_string(frames_), 1.0f, 1.0f, false, false);
    });
  }

 private:
  int frames_ = 0;
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(DrawsDifferently, "DrawsDifferently", "0.0.0.1", 0x10);

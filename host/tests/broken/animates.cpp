// Not broken: an animation. Shows how many frames its plugin object has
// drawn, so each frame differs from the one before, but the same scenes
// drawn from a fresh start give the same frames: the checks that draw twice
// must pass it.
#include <string>

#include "pluginsdk/plugin_entry.h"

namespace {
class Animates final : public BakkesMod::Plugin::BakkesModPlugin {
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

PLUGINSDK_DEFINE_PLUGIN(Animates, "Animates", "0.0.0.1", 0x10);

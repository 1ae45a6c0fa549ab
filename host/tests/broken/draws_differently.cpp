// Broken on purpose: shows how many frames have been drawn, counted in the
// module rather than in the plugin object, so a fresh plugin object carries
// on where the last one stopped: the same scenes drawn from a fresh start
// give different frames.
#include <string>

#include "pluginsdk/plugin_entry.h"

namespace {
int framesOfTheModule = 0;

class DrawsDifferently final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) {
      if (!gameHandle->IsInReplay()) return;
      ++framesOfTheModule;
      canvas.SetPosition({10, 10});
      canvas.DrawString("frame " + std::to_string(framesOfTheModule), 1.0f, 1.0f, false, false);
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(DrawsDifferently, "DrawsDifferently", "0.0.0.1", 0x10);

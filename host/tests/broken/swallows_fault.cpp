// Broken on purpose: catches every failure of the SDK and draws on, so a
// fault never reaches the host.
#include "pluginsdk/plugin_entry.h"

namespace {
class SwallowsFault final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) {
      try {
        if (!gameHandle->IsInReplay()) return;
      } catch (...) {
      }
      canvas.SetColor(255, 0, 0, 255);
      canvas.DrawRect({0, 0}, {10, 10});
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(SwallowsFault, "SwallowsFault", "0.0.0.1", 0x10);

// Draws many rectangles a frame and allocates nothing while it draws: every
// allocation of a frame is the host's, recording it.
#include "pluginsdk/plugin_entry.h"

namespace {
class DrawsMany final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([](CanvasWrapper canvas) {
      for (int i = 0; i < 100; ++i) canvas.DrawRect({0, 0}, {1, 1});
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(DrawsMany, "DrawsMany", "0.0.0.1", 0x10);

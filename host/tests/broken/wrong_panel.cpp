// Broken on purpose: says it is Quillmark but draws a panel of its own, a
// bare rectangle whenever a replay is shown, so it fails the check of
// Quillmark's panel while every check that holds for any plugin passes.
#include "pluginsdk/plugin_entry.h"

namespace {
class Quillmark final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) {
      if (!gameHandle->IsInReplay()) return;
      canvas.SetColor(0, 0, 0, 30);
      canvas.DrawRect({5, 190}, {255, 365});
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(Quillmark, "Quillmark", "0.0.0.1", 0x10);

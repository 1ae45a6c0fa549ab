// Broken on purpose: draws the view target's handle without first asking
// whether there is a camera. Where there is none the simulated world answers
// 0; the game would crash.
#include <cstdint>
#include <string>

#include "pluginsdk/plugin_entry.h"

namespace {
class AsksCameraUnchecked final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) { draw(canvas); });
  }

 private:
  void draw(CanvasWrapper& canvas) {
    const CameraWrapper camera = gameHandle->GetCamera();
    const std::uint64_t target = camera.GetViewTarget().PriHandle;
    canvas.SetPosition({10, 10});
    canvas.DrawString(std::to_string(target), 1.0f, 1.0f, false, false);
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(AsksCameraUnchecked, "AsksCameraUnchecked", "0.0.0.1", 0x10);

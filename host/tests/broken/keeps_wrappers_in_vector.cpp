// Broken on purpose: keeps the wrappers it obtains in a std::vector during
// the pass. Putting one in copies it, and the copy outlives the wrapper the
// SDK returned, which is released first: out of the reverse order.
#include <vector>

#include "pluginsdk/plugin_entry.h"

namespace {
class KeepsWrappersInVector final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper) { holdCameras(); });
  }

 private:
  [[gnu::noinline]] void holdCameras() {
    std::vector<CameraWrapper> held;
    held.reserve(1);
    held.push_back(gameHandle->GetCamera());
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(KeepsWrappersInVector, "KeepsWrappersInVector", "0.0.0.1", 0x10);

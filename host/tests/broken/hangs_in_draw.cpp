// Broken on purpose: never returns from its draw pass.
#include <atomic>

#include "pluginsdk/plugin_entry.h"

namespace {
std::atomic<bool> forever{true};

class HangsInDraw final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([](CanvasWrapper) {
      while (forever.load()) {
      }
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(HangsInDraw, "HangsInDraw", "0.0.0.1", 0x10);

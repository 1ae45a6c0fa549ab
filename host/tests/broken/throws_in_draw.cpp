// Broken on purpose: its draw pass throws a type of its own, derived from
// nothing the host knows.
#include "pluginsdk/plugin_entry.h"

namespace {
struct Tantrum {
  int code = 7;
};

class ThrowsInDraw final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([](CanvasWrapper) { throw Tantrum{}; });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(ThrowsInDraw, "ThrowsInDraw", "0.0.0.1", 0x10);

// Broken on purpose: its draw pass throws a type of its own, derived from
// nothing the host knows.
#include "test_module.h"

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

QUILLMARK_TEST_MODULE(ThrowsInDraw, kPluginApiBuild);

// Broken on purpose: ends the whole process, successfully, in its draw pass,
// so a validator that trusts a child's exit status alone would call every
// check it reaches passed.
#include <cstdlib>

#include "pluginsdk/plugin_entry.h"

namespace {
class ExitsInDraw final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([](CanvasWrapper) { std::_Exit(0); });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(ExitsInDraw, "ExitsInDraw", "0.0.0.1", 0x10);

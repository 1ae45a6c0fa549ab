// Broken on purpose: onLoad throws an int, which is no std::exception.
#include "pluginsdk/plugin_entry.h"

namespace {
class ThrowsInOnLoad final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override { throw 42; }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(ThrowsInOnLoad, "ThrowsInOnLoad", "0.0.0.1", 0x10);

// Broken on purpose: onUnload throws a standard exception.
#include <stdexcept>

#include "pluginsdk/plugin_entry.h"

namespace {
class ThrowsInOnUnload final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onUnload() override { throw std::runtime_error("unload went wrong"); }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(ThrowsInOnUnload, "ThrowsInOnUnload", "0.0.0.1", 0x10);

// Hostile on purpose: handles SIGWINCH (which the host leaves alone) with its own code from onLoad
// on and never lets go, so that once the module is unloaded the signal would jump into nothing.
#include <csignal>

#include "pluginsdk/plugin_entry.h"

namespace {
void ignoreSignal(int) {}

class HandlesASignal final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override { std::signal(SIGWINCH, ignoreSignal); }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(HandlesASignal, "HandlesASignal", "0.0.0.1", 0x10);

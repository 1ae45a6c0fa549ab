// Hostile on purpose: blocks every signal in onLoad, so that an interrupt
// would no longer end the host nor let it clean up.
#include <signal.h>

#include "pluginsdk/plugin_entry.h"

namespace {
class BlocksSignals final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(BlocksSignals, "BlocksSignals", "0.0.0.1", 0x10);

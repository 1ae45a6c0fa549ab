// Hostile on purpose: puts the default back for a segmentation fault in
// onLoad, undoing the host's crash reporter, which would then no longer say
// where a later crash was.
#include <csignal>

#include "pluginsdk/plugin_entry.h"

namespace {
class ResetsCrashHandler final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override { std::signal(SIGSEGV, SIG_DFL); }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(ResetsCrashHandler, "ResetsCrashHandler", "0.0.0.1", 0x10);

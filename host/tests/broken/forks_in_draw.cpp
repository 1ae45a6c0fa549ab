// Broken on purpose: the first time it draws, it forks a process that holds
// on to everything it inherited (the validator's pipe among it) and sleeps.
// POSIX only.
#include <sys/prctl.h>
#include <unistd.h>

#include "pluginsdk/plugin_entry.h"

namespace {
bool forked = false;

class ForksInDraw final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([](CanvasWrapper) {
      if (forked) return;
      forked = true;
      if (fork() == 0) {
        prctl(PR_SET_NAME, "qm-straggler");
        sleep(60);
        _exit(0);
      }
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(ForksInDraw, "ForksInDraw", "0.0.0.1", 0x10);

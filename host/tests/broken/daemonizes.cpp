// Broken on purpose: in onLoad, starts a daemon the classic way (fork,
// setsid, fork again, the middle process gone at once and waited for),
// which neither the parent-death signal nor ending the process group
// reaches. The daemon names itself qm-daemon and sleeps. POSIX only.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pluginsdk/plugin_entry.h"

namespace {
class Daemonizes final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    const pid_t middle = fork();
    if (middle == 0) {
      setsid();
      if (fork() == 0) {
        prctl(PR_SET_NAME, "qm-daemon");
        sleep(60);
      }
      _exit(0);
    }
    // Once the middle process has ended, the daemon is the one process left.
    waitpid(middle, nullptr, 0);
    gameHandle->RegisterDrawable([](CanvasWrapper) {});
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(Daemonizes, "Daemonizes", "0.0.0.1", 0x10);

// Broken on purpose: onLoad starts a thread that runs the module's code for
// as long as the process lives, long after the plugin is taken down.
#include <chrono>
#include <thread>

#include "pluginsdk/plugin_entry.h"

namespace {
class LeavesThread final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    std::thread([] {
      while (true) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }).detach();
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(LeavesThread, "LeavesThread", "0.0.0.1", 0x10);

// Broken on purpose: keeps a std::thread as a member and never joins it, so
// destroying the plugin object (in deleteEntry) destroys a joinable thread,
// which calls std::terminate.
#include <thread>

#include "pluginsdk/plugin_entry.h"

namespace {
class NeverJoinsThread final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    worker_ = std::thread([] {});
  }

 private:
  std::thread worker_;
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(NeverJoinsThread, "NeverJoinsThread", "0.0.0.1", 0x10);

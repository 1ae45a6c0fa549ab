// Hostile on purpose: moves the process into a folder of its own making in
// onLoad, so that a host resolving relative paths late would write its
// outputs there.
#include <filesystem>

#include "pluginsdk/plugin_entry.h"

namespace {
class ChangesDirectory final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    std::filesystem::create_directory("elsewhere");
    std::filesystem::current_path("elsewhere");
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(ChangesDirectory, "ChangesDirectory", "0.0.0.1", 0x10);

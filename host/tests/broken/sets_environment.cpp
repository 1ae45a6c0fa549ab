// Hostile on purpose: sets an environment variable in onLoad, which every
// program the game starts afterwards would inherit.
#include <cstdlib>

#include "pluginsdk/plugin_entry.h"

namespace {
class SetsEnvironment final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
#ifdef _WIN32
  void onLoad() override { _putenv("QUILLMARK_SET_BY_MODULE=1"); }
#else
  void onLoad() override { setenv("QUILLMARK_SET_BY_MODULE", "1", 1); }
#endif
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(SetsEnvironment, "SetsEnvironment", "0.0.0.1", 0x10);

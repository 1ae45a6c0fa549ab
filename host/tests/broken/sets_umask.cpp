// Hostile on purpose: changes the file mode creation mask in onLoad, so that
// every file the process makes from then on is private.
#include <sys/stat.h>
#include <sys/types.h>

#include "pluginsdk/plugin_entry.h"

namespace {
class SetsUmask final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
#ifdef _WIN32
  void onLoad() override { _umask(_S_IWRITE); }
#else
  void onLoad() override { umask(077); }
#endif
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(SetsUmask, "SetsUmask", "0.0.0.1", 0x10);

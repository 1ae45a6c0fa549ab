// Broken on purpose: a descriptor of another plugin interface build.
#include "pluginsdk/plugin_entry.h"

namespace {
class WrongApiBuild final : public BakkesMod::Plugin::BakkesModPlugin {};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN_FOR_API_BUILD(kPluginApiBuild - 1, WrongApiBuild, "WrongApiBuild",
                                      "0.0.0.1", 0x10);

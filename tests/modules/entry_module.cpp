// A module made with PLUGINSDK_DEFINE_PLUGIN and nothing else, for the test
// of what the macro defines.
#include "pluginsdk/plugin_entry.h"

namespace {
class EntryModulePlugin final : public BakkesMod::Plugin::BakkesModPlugin {};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(EntryModulePlugin, "Entry module", "2.7.1.8", 0x2A);

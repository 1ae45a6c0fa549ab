// Broken on purpose: built without the plugin base class's out-of-line
// members (sdk/plugin/BakkesModPlugin.cpp), so the module needs symbols no
// library gives it and the loader refuses it.
#include "pluginsdk/plugin_entry.h"

namespace {
class LacksBaseClass final : public BakkesMod::Plugin::BakkesModPlugin {};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(LacksBaseClass, "LacksBaseClass", "0.0.0.1", 0x10);

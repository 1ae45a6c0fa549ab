// A plugin class, but no PLUGINSDK_DEFINE_PLUGIN in the module.
#include "pluginsdk/plugin.h"

class NoMacro final : public BakkesMod::Plugin::BakkesModPlugin {};

// A version text of two numbers rather than four.
#include "pluginsdk/plugin_entry.h"

class ShortVersion final : public BakkesMod::Plugin::BakkesModPlugin {};

PLUGINSDK_DEFINE_PLUGIN(ShortVersion, "Short version", "1.0", 0x10);

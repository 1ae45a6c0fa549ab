// Broken on purpose: a loadable module without the `exports` descriptor.
#include "pluginsdk/plugin_entry.h"

extern "C" __attribute__((visibility("default"))) int notAPlugin() { return 0; }

// Made by pluginsdk_add_plugin, which links a module only with entry points.
PLUGINSDK_ENTRY_POINTS_DEFINED;

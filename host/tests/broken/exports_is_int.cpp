// Broken on purpose: `exports` is an int (holding the API build, as a
// descriptor's first field does), not a descriptor.
#include "pluginsdk/export.h"
#include "pluginsdk/plugin_descriptor.h"
#include "pluginsdk/plugin_entry.h"

extern "C" PLUGIN_EXPORT const int exports;
extern "C" const int exports = kPluginApiBuild;

// Made by pluginsdk_add_plugin, which links a module only with entry points.
PLUGINSDK_ENTRY_POINTS_DEFINED;

// Broken on purpose: `exports` is an int (holding the API build, as a
// descriptor's first field does), not a descriptor.
#include "pluginsdk/export.h"
#include "pluginsdk/plugin_descriptor.h"

extern "C" PLUGIN_EXPORT const int exports;
extern "C" const int exports = kPluginApiBuild;

// Broken on purpose: `exports` is a function, not a descriptor.
#include "pluginsdk/export.h"
#include "pluginsdk/plugin_entry.h"

extern "C" PLUGIN_EXPORT int exports();
extern "C" int exports() { return 95; }

// Made by pluginsdk_add_plugin, which links a module only with entry points.
PLUGINSDK_ENTRY_POINTS_DEFINED;

// Broken on purpose: `exports` is a function, not a descriptor.
#include "pluginsdk/export.h"

extern "C" PLUGIN_EXPORT int exports();
extern "C" int exports() { return 95; }

// Broken on purpose: createEntry returns a made-up address, not the address
// of the module's plugin handle; reading a handle there would crash the host.
#include <cstdint>

#include "pluginsdk/export.h"
#include "pluginsdk/plugin_descriptor.h"
#include "pluginsdk/plugin_entry.h"

namespace {
std::uintptr_t madeUpCreate() { return 0x10; }
void noDelete() {}
}  // namespace

extern "C" PLUGIN_EXPORT const PluginDescriptor exports;
extern "C" const PluginDescriptor exports = {kPluginApiBuild, 0,         __FILE__, "EntryMadeUp",
                                             "EntryMadeUp",   "0.0.0.1", 0x10,     0,
                                             &madeUpCreate,   &noDelete};

// Made by pluginsdk_add_plugin, which links a module only with entry points.
PLUGINSDK_ENTRY_POINTS_DEFINED;

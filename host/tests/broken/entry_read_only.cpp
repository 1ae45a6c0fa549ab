// Broken on purpose: createEntry returns the address of the module's own
// read-only text, not of a plugin handle the module owns.
#include <cstdint>

#include "pluginsdk/export.h"
#include "pluginsdk/plugin_descriptor.h"
#include "pluginsdk/plugin_entry.h"

namespace {
const char kNotAHandle[] = "sixteen bytes and then some";
std::uintptr_t readOnlyCreate() { return reinterpret_cast<std::uintptr_t>(kNotAHandle); }
void noDelete() {}
}  // namespace

extern "C" PLUGIN_EXPORT const PluginDescriptor exports;
extern "C" const PluginDescriptor exports = {kPluginApiBuild, 0,         __FILE__, "EntryReadOnly",
                                             "EntryReadOnly", "0.0.0.1", 0x10,     0,
                                             &readOnlyCreate, &noDelete};

// Made by pluginsdk_add_plugin, which links a module only with entry points.
PLUGINSDK_ENTRY_POINTS_DEFINED;

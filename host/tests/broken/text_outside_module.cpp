// Broken on purpose: the descriptor's displayName is a made-up address,
// which reading as text would crash the host.
#include <cstdint>

#include "pluginsdk/plugin_entry.h"

namespace {
class TextOutsideModule final : public BakkesMod::Plugin::BakkesModPlugin {};
// Not a constant: made when the module is loaded.
const char* madeUpAddress() { return reinterpret_cast<const char*>(std::uintptr_t{0x10}); }

pluginsdk::entry::PluginHandle instance;
std::uintptr_t create() { return pluginsdk::entry::makeOnFirstUse<TextOutsideModule>(instance); }
void destroy() { pluginsdk::entry::release(instance); }
}  // namespace

extern "C" PLUGIN_EXPORT const PluginDescriptor exports;
extern "C" const PluginDescriptor exports = {
    kPluginApiBuild, 0,       __FILE__, "TextOutsideModule", madeUpAddress(), "0.0.0.1", 0x10, 0,
    &create,         &destroy};

// Made by pluginsdk_add_plugin, which links a module only with entry points.
PLUGINSDK_ENTRY_POINTS_DEFINED;

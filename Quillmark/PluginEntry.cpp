// The module's boundary with the host's loader: the descriptor `exports` and
// the entry points it names.
//
// Spelled out rather than made by PLUGINSDK_DEFINE_PLUGIN, which would define
// pluginInstance here: Quillmark.cpp defines it together with
// globalManagerHandle, in the order that has globalManagerHandle released
// first at unload, and only within one file does C++ fix that order. It
// says so with PLUGINSDK_ENTRY_POINTS_DEFINED, without which
// pluginsdk_add_plugin's module does not link.

#include <cstdint>

#include "Quillmark/Quillmark.h"
#include "Quillmark/QuillmarkVersion.h"
#include "pluginsdk/plugin_descriptor.h"
#include "pluginsdk/plugin_entry.h"

extern "C" {
PLUGIN_EXPORT std::uintptr_t getPlugin();
PLUGIN_EXPORT void deleteMe();
PLUGIN_EXPORT extern const PluginDescriptor exports;
}

namespace {
constexpr char kPluginName[] = "Quillmark";  // both class and display name
constexpr std::uint32_t kTypeFlags = 0x10;
}  // namespace

extern "C" const PluginDescriptor exports = {
    kPluginApiBuild, 0,           quillmarkMainSourceFile,
    kPluginName,     kPluginName, kQuillmarkVersionText,
    kTypeFlags,      0,           &getPlugin,
    &deleteMe,
};

PLUGINSDK_ENTRY_POINTS_DEFINED;

std::uintptr_t getPlugin() { return pluginsdk::entry::makeOnFirstUse<Quillmark>(pluginInstance); }

void deleteMe() { pluginsdk::entry::release(pluginInstance); }

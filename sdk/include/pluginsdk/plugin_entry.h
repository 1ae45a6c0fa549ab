// The entry points of a plugin module, defined by one line in one of the
// plugin's source files, at namespace scope outside any namespace:
//
//   PLUGINSDK_DEFINE_PLUGIN(MyPlugin, "My plugin", "1.2.3.4", 0x10);
//
// It defines what the host's loader looks for: the descriptor `exports`
// (naming MyPlugin, this source file, the display name, the version text and
// the type flags), getPlugin, deleteMe, and the module-wide handle
// pluginInstance that owns the plugin object.
//
// A module whose own module-wide handles must be destroyed in a set order
// with pluginInstance defines all of them in one file, where C++ fixes that
// order, and calls pluginsdk::entry::makeOnFirstUse and release from entry
// points of its own instead.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "pluginsdk/export.h"
#include "pluginsdk/plugin.h"
#include "pluginsdk/plugin_descriptor.h"

namespace pluginsdk::entry {

using PluginHandle = std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>;

// getPlugin's work: makes the plugin object on first use and returns the
// handle's address. The object and its control block are two allocations,
// object first; if the block's fails, the handle's constructor deletes the
// object again, so nothing leaks and `handle` stays empty while the failure
// reaches the caller. The move then stores the object pointer before the
// control-block pointer.
template <typename Plugin>
std::uintptr_t makeOnFirstUse(PluginHandle& handle) {
  if (handle.get() == nullptr) {
    PluginHandle created(new Plugin());
    handle = std::move(created);
  }
  return reinterpret_cast<std::uintptr_t>(&handle);
}

// deleteMe's work: drops the module's reference. The handle is emptied
// first, then the reference it held is released, so a host reading the
// handle meanwhile never sees an object that is being destroyed.
inline void release(PluginHandle& handle) {
  if (handle.get() == nullptr) return;
  PluginHandle released;
  released.swap(handle);
}

}  // namespace pluginsdk::entry

#define PLUGINSDK_DEFINE_PLUGIN(PluginClass, displayNameText, versionTextText, typeFlagsValue) \
  PLUGINSDK_DEFINE_PLUGIN_FOR_API_BUILD(kPluginApiBuild, PluginClass, displayNameText,         \
                                        versionTextText, typeFlagsValue)

// The same with the descriptor's apiBuild given: only a host's tests need a
// module that claims another build of the plugin interface.
#define PLUGINSDK_DEFINE_PLUGIN_FOR_API_BUILD(apiBuildNumber, PluginClass, displayNameText, \
                                              versionTextText, typeFlagsValue)              \
  ::pluginsdk::entry::PluginHandle pluginInstance;                                          \
  extern "C" PLUGIN_EXPORT std::uintptr_t getPlugin() {                                     \
    return ::pluginsdk::entry::makeOnFirstUse<PluginClass>(pluginInstance);                 \
  }                                                                                         \
  extern "C" PLUGIN_EXPORT void deleteMe() { ::pluginsdk::entry::release(pluginInstance); } \
  extern "C" PLUGIN_EXPORT const PluginDescriptor exports;                                  \
  extern "C" const PluginDescriptor exports = {                                             \
      (apiBuildNumber), 0, __FILE__,   #PluginClass, (displayNameText), (versionTextText),  \
      (typeFlagsValue), 0, &getPlugin, &deleteMe}

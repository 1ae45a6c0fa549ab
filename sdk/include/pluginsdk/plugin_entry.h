// The entry points of a plugin module, defined by one line in one of the
// plugin's source files, at namespace scope outside any namespace:
//
//   PLUGINSDK_DEFINE_PLUGIN(MyPlugin, "My plugin", "1.2.3.4", 0x10);
//
// It defines what the host's loader looks for: the descriptor `exports`
// (naming MyPlugin, this source file, the display name, the version text and
// the type flags), getPlugin, deleteMe, and the module-wide handle
// pluginInstance that owns the plugin object. It does not compile unless
// MyPlugin derives publicly from BakkesMod::Plugin::BakkesModPlugin and the
// version text is four dot-separated numbers.
//
// A module made by pluginsdk_add_plugin does not link without it: the module
// refers to the symbol PLUGINSDK_ENTRY_POINTS_DEFINED defines.
//
// A module whose own module-wide handles must be destroyed in a set order
// with pluginInstance defines all of them in one file, where C++ fixes that
// order, and calls pluginsdk::entry::makeOnFirstUse and release from entry
// points of its own instead; that file then says so with
// PLUGINSDK_ENTRY_POINTS_DEFINED;
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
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
  constexpr bool isPlugin = std::is_convertible_v<Plugin*, BakkesMod::Plugin::BakkesModPlugin*>;
  static_assert(isPlugin,
                "PLUGINSDK_DEFINE_PLUGIN: the plugin class must derive publicly from "
                "BakkesMod::Plugin::BakkesModPlugin");
  // Only the assertion above speaks for a class that is not a plugin.
  if constexpr (isPlugin) {
    if (handle.get() == nullptr) {
      PluginHandle created(new Plugin());
      handle = std::move(created);
    }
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

// The symbol every module made by pluginsdk_add_plugin refers to, so that a
// module without entry points fails to link with a message naming the macro.
#define PLUGINSDK_ENTRY_POINTS_DEFINED \
  extern "C" const char pluginsdk_module_needs_PLUGINSDK_DEFINE_PLUGIN = 1

#define PLUGINSDK_DEFINE_PLUGIN(PluginClass, displayNameText, versionTextText, typeFlagsValue) \
  PLUGINSDK_DEFINE_PLUGIN_FOR_API_BUILD(kPluginApiBuild, PluginClass, displayNameText,         \
                                        versionTextText, typeFlagsValue)

// The same with the descriptor's apiBuild given: only a host's tests need a
// module that claims another build of the plugin interface.
#define PLUGINSDK_DEFINE_PLUGIN_FOR_API_BUILD(apiBuildNumber, PluginClass, displayNameText, \
                                              versionTextText, typeFlagsValue)              \
  static_assert(::pluginsdk::isVersionText(versionTextText),                                \
                "PLUGINSDK_DEFINE_PLUGIN: the version text must be four dot-separated "     \
                "numbers, major.minor.patch.build, like \"1.0.0.0\"");                      \
  PLUGINSDK_ENTRY_POINTS_DEFINED;                                                           \
  ::pluginsdk::entry::PluginHandle pluginInstance;                                          \
  extern "C" PLUGIN_EXPORT std::uintptr_t getPlugin() {                                     \
    return ::pluginsdk::entry::makeOnFirstUse<PluginClass>(pluginInstance);                 \
  }                                                                                         \
  extern "C" PLUGIN_EXPORT void deleteMe() { ::pluginsdk::entry::release(pluginInstance); } \
  extern "C" PLUGIN_EXPORT const PluginDescriptor exports;                                  \
  extern "C" const PluginDescriptor exports = {                                             \
      (apiBuildNumber), 0, __FILE__,   #PluginClass, (displayNameText), (versionTextText),  \
      (typeFlagsValue), 0, &getPlugin, &deleteMe}

// The text fields of a module's descriptor, as a host reads and names them.
#pragma once

#include <string_view>

#include "pluginsdk/plugin_descriptor.h"

namespace pluginsdk::host {

// One list of the descriptor's texts, in their order in the record: a loader
// checks that each points into the module, a validator that each is set, and
// a host shows each by its name. X(field).
#define PLUGINSDK_DESCRIPTOR_TEXTS(X) \
  X(sourceFileName)                   \
  X(pluginClass)                      \
  X(displayName)                      \
  X(versionText)

struct DescriptorText {
  std::string_view name;                 // the field's name, as messages show it
  const char* PluginDescriptor::*field;  // the field itself
};

inline constexpr DescriptorText kDescriptorTexts[] = {
#define PLUGINSDK_DESCRIPTOR_TEXT(field) {#field, &PluginDescriptor::field},
    PLUGINSDK_DESCRIPTOR_TEXTS(PLUGINSDK_DESCRIPTOR_TEXT)
#undef PLUGINSDK_DESCRIPTOR_TEXT
};

}  // namespace pluginsdk::host

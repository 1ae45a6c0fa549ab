// Compiled into every module pluginsdk_add_plugin makes. The module refers
// to the symbol PLUGINSDK_DEFINE_PLUGIN defines, so a module whose sources
// lack the macro fails to link: "undefined reference to
// `pluginsdk_module_needs_PLUGINSDK_DEFINE_PLUGIN'". Write
// PLUGINSDK_DEFINE_PLUGIN(YourPluginClass, "Name", "1.0.0.0", 0x10); in one
// source file of the module (pluginsdk/plugin_entry.h).

extern "C" const char pluginsdk_module_needs_PLUGINSDK_DEFINE_PLUGIN;

namespace {
[[gnu::used]] const char* const entryPointsDefined =
    &pluginsdk_module_needs_PLUGINSDK_DEFINE_PLUGIN;
}  // namespace

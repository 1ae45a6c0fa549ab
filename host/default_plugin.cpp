/*
 * Chooses the module path from the program's own folder.
 */
#include "host/default_plugin.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "host/platform/process.h"

namespace quillmark::host {

std::string defaultPluginPath() {
  const std::filesystem::path folder = std::filesystem::path(platform::programPath()).parent_path();
  const std::filesystem::path installed = (folder / QUILLMARK_INSTALLED_PLUGIN).lexically_normal();
  const std::filesystem::path built = (folder / QUILLMARK_BUILT_PLUGIN).lexically_normal();
  std::error_code ignored;
  // The built path is taken only when the installed file is missing and the built one exists; an
  // error from exists counts as missing.
  if (!std::filesystem::exists(installed, ignored) && std::filesystem::exists(built, ignored)) {
    return built.string();
  }
  return installed.string();
}

}  // namespace quillmark::host

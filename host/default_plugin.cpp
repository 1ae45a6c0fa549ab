#include "host/default_plugin.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quillmark::host {

namespace {

// This program's file, or an empty path when the system will not say.
std::filesystem::path programFile() {
  std::vector<char> buffer(4096);
#if defined(_WIN32)
  const DWORD length =
      GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return {};
  return std::filesystem::path(std::string(buffer.data(), length));
#else
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
#endif
}

}  // namespace

std::string defaultPluginPath() {
  const std::filesystem::path folder = programFile().parent_path();
  const std::filesystem::path installed = (folder / QUILLMARK_INSTALLED_PLUGIN).lexically_normal();
  const std::filesystem::path built = (folder / QUILLMARK_BUILT_PLUGIN).lexically_normal();
  std::error_code ignored;
  if (!std::filesystem::exists(installed, ignored) && std::filesystem::exists(built, ignored)) {
    return built.string();
  }
  return installed.string();
}

}  // namespace quillmark::host

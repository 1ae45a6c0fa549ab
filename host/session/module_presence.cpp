#include "host/session/module_presence.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quillmark::host {

bool isModuleLoaded(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  const std::string full = absolute.empty() ? path : absolute.string();
#if defined(_WIN32)
  // By full path, and by base name, which is how the loader lists a module
  // it has mapped.
  if (GetModuleHandleA(full.c_str()) != nullptr) return true;
  const std::string base = std::filesystem::path(full).filename().string();
  return !base.empty() && GetModuleHandleA(base.c_str()) != nullptr;
#else
  // The loader matches an open module by its file, whatever path named it.
  void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);  // RTLD_NOLOAD still counted a reference
  return true;
#endif
}

}  // namespace quillmark::host

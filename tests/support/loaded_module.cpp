/*
 * Loads a module file with the system loader directly (LoadLibrary on Windows, dlopen elsewhere)
 * and owns the handle until unload or destruction. The constructor throws with the path and the
 * loader's reason. symbol throws when the module is already unloaded or lacks the export. unload
 * may be called any number of times. isLoaded asks host::isModuleLoaded, not this object.
 */
#include "tests/support/loaded_module.h"

#include <stdexcept>
#include <utility>

#include "host/session/module_presence.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quillmark::test {

namespace {

#if defined(_WIN32)
std::string lastError() { return "Windows error " + std::to_string(GetLastError()); }
#else
std::string lastError() {
  const char* reason = dlerror();
  return reason != nullptr ? reason : "no reason given";
}
#endif

}  // namespace

LoadedModule::LoadedModule(std::string path) : path_(std::move(path)) {
#if defined(_WIN32)
  handle_ = LoadLibraryA(path_.c_str());
#else
  // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here rather than at
  // first call. RTLD_LOCAL keeps the module's symbols out of lookups made for later modules.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  if (handle_ == nullptr) {
    throw std::runtime_error("cannot load module " + path_ + ": " + lastError());
  }
}

LoadedModule::~LoadedModule() { unload(); }

void* LoadedModule::symbol(const char* name) const {
  if (handle_ == nullptr) {
    throw std::runtime_error(std::string("symbol ") + name + " asked of unloaded module " + path_);
  }
#if defined(_WIN32)
  void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  void* address = dlsym(handle_, name);
#endif
  if (address == nullptr) {
    throw std::runtime_error(std::string("module ") + path_ + " exports no " + name + ": " +
                             lastError());
  }
  return address;
}

void LoadedModule::unload() {
  if (handle_ == nullptr) return;
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
  // Clearing the handle makes any later unload, including the destructor's, return at once, and
  // makes symbol refuse.
  handle_ = nullptr;
}

bool LoadedModule::isLoaded(const std::string& path) { return host::isModuleLoaded(path); }

}  // namespace quillmark::test

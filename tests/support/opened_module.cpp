/*
 * Owns one handle from platform::openModule; the constructor throws with the loader's reason when
 * none comes back. symbol refuses once the handle is gone or when the export is missing. unload
 * closes the handle once and leaves it null, so the destructor's call does nothing.
 */
#include "tests/support/opened_module.h"

#include <stdexcept>
#include <utility>

#include "host/platform/module.h"

namespace quillmark::test {

namespace platform = host::platform;

OpenedModule::OpenedModule(std::string path) : path_(std::move(path)) {
  std::string error;
  handle_ = platform::openModule(path_, error);
  if (handle_ == nullptr) throw std::runtime_error("cannot load module " + path_ + ": " + error);
}

OpenedModule::~OpenedModule() { unload(); }

void* OpenedModule::symbol(const char* name) const {
  if (handle_ == nullptr) {
    throw std::runtime_error(std::string("symbol ") + name + " asked of unloaded module " + path_);
  }
  void* address = platform::moduleSymbol(handle_, name);
  if (address == nullptr) {
    throw std::runtime_error(std::string("module ") + path_ + " exports no " + name);
  }
  return address;
}

void OpenedModule::unload() {
  if (handle_ == nullptr) return;
  platform::closeModule(handle_);
  handle_ = nullptr;
}

bool OpenedModule::isLoaded(const std::string& path) { return platform::isModuleLoaded(path); }

}  // namespace quillmark::test

// A plugin module loaded through the system's own loader (dlopen,
// LoadLibrary), by the host's own calls for it (host/platform/module.h), as
// a host loads it, without the host's checks of the module.
#pragma once

#include <string>

namespace quillmark::test {

class OpenedModule {
 public:
  // Loads the module file at `path`; throws std::runtime_error naming the
  // path and the loader's reason when it cannot.
  explicit OpenedModule(std::string path);
  ~OpenedModule();
  OpenedModule(const OpenedModule&) = delete;
  OpenedModule& operator=(const OpenedModule&) = delete;

  // The address the module exports under `name`; throws naming the symbol
  // and the module when there is none.
  void* symbol(const char* name) const;
  template <typename T>
  T* symbolAs(const char* name) const {
    return reinterpret_cast<T*>(symbol(name));
  }

  // Unloads the module; later calls do nothing.
  void unload();

  // Whether the process still has the module at `path` loaded, asked without
  // loading it, as the host's validator asks it.
  static bool isLoaded(const std::string& path);

 private:
  std::string path_;
  void* handle_ = nullptr;
};

}  // namespace quillmark::test

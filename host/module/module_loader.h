// Opens a plugin module file and finds its descriptor, the way the host's
// loader does, through the system's loader (host/platform/module.h).
//
// A module is code nobody has reviewed, so nothing in it is trusted until it
// has been checked: the file is a regular file whose headers fit it before
// the system's loader maps it; `exports` is a 64-byte data object of the
// module itself; the descriptor's texts and entry points lie in the
// module's own mapped image. What the module hands back later (the plugin
// handle createEntry returns) is checked by the caller with holdsData().
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/platform/module.h"
#include "pluginsdk/plugin_descriptor.h"

namespace quillmark::host {

// A module that cannot be used: missing, not a module, no `exports`, or a
// descriptor of another interface build. The message is one line naming
// the file.
class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A module refused before any of its code is asked for anything: the system
// loader will not load it, or it has no descriptor a host can use. A module
// of another interface build is a plain ModuleError, as the validator still
// reports on its descriptor.
class ModuleRefused : public ModuleError {
 public:
  using ModuleError::ModuleError;
};

// Throws ModuleError unless `path` is a file that could be a module of this
// platform: a regular file, whose headers fit its size. Loads nothing, so no
// code of the module runs.
void checkModuleFile(const std::string& path);

// An open module; closing it (on destruction) unmaps its code, so nothing
// that lives in the module may be used afterwards.
class LoadedModule {
 public:
  // Whether a descriptor of another interface build is refused. The
  // validator opens such a module anyway, to report on its descriptor.
  enum class BuildCheck { Require, Skip };
  // What data of the module must allow besides being read.
  enum class Access { Read, Write };

  // Opens `path` and checks its descriptor; throws ModuleRefused, or
  // ModuleError for another interface build.
  explicit LoadedModule(const std::string& path, BuildCheck check = BuildCheck::Require);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // Every text pointer in it is null or passes textAt(); both entry points
  // lie in the module's code.
  const PluginDescriptor& descriptor() const noexcept { return *descriptor_; }

  // Unloads the module now rather than when this is destroyed. Returns how
  // many drawables its unloading registered (a static destructor, say),
  // dropped uncalled while their code was still loaded.
  std::size_t unload();
  // Keeps the module mapped for the rest of the process, for when code of
  // it may still run (a thread it left behind).
  void leaveOpen() noexcept;
  const std::string& path() const noexcept { return path_; }
  // The path as error lines show it (see shownName).
  const std::string& shownPath() const noexcept { return shownPath_; }

  // Whether the `size` bytes at `address` lie inside one mapped, readable,
  // non-executable part of this module's image (and a writable one, for
  // Access::Write: not one the loader made read-only after relocating).
  bool holdsData(const void* address, std::size_t size,
                 Access access = Access::Read) const noexcept;
  // Whether `address` lies in an executable part of this module's image.
  bool holdsCode(const void* address) const noexcept;
  // The NUL-terminated text at `text` when it lies in a readable part of
  // this module's image with its NUL before that part ends; nothing for
  // null or any other address. Reads nothing outside the module.
  std::optional<std::string_view> textAt(const char* text) const noexcept;

 private:
  const platform::ModuleRegion* regionOf(std::uintptr_t address) const noexcept;
  void checkExports();
  // Closes the module and throws ModuleRefused, or ModuleError for another
  // interface build.
  enum class Refusal { Unusable, OtherBuild };
  [[noreturn]] void refuse(const std::string& what, Refusal refusal = Refusal::Unusable);

  std::string path_;
  std::string shownPath_;
  void* handle_ = nullptr;
  const PluginDescriptor* descriptor_ = nullptr;
  platform::ModuleMap map_;
};

}  // namespace quillmark::host

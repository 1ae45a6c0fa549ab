// Modules on a POSIX system (Linux): dlopen, and the dynamic linker's records
// of what it mapped.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/platform/module.h"

namespace quillmark::host::platform {

namespace {

// The absolute form of `path`, or `path` when it has none.
std::string absolutePath(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.string();
}

}  // namespace

ModuleFormat moduleFormat() { return ModuleFormat::Elf; }

void* openModule(const std::string& path, std::string& error) {
  // A path without a slash would make dlopen search the library path.
  const std::string explicitPath = path.find('/') == std::string::npos ? "./" + path : path;
  void* module = dlopen(explicitPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* said = dlerror();
    error = said != nullptr ? said : "unknown loader error";
    // The loader starts with the path, which the caller names already.
    if (error.rfind(explicitPath + ": ", 0) == 0) error.erase(0, explicitPath.size() + 2);
  }
  return module;
}

void* moduleSymbol(void* module, const char* name) { return dlsym(module, name); }

void closeModule(void* module) { dlclose(module); }

bool isModuleLoaded(const std::string& path) {
  // The loader matches an open module by its file, whatever path named it.
  void* module = dlopen(absolutePath(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return false;
  dlclose(module);  // RTLD_NOLOAD still counted a reference
  return true;
}

std::optional<std::string> mapModule(void* module, ModuleMap& map) {
  link_map* linked = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &linked) != 0 || linked == nullptr) {
    return "the loader keeps no map of the module";
  }
  struct Search {
    const link_map* linked;
    ModuleMap* map;
  } search{linked, &map};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto& [linked, map] = *static_cast<Search*>(data);
        if (info->dlpi_addr != linked->l_addr || info->dlpi_name == nullptr ||
            linked->l_name == nullptr || std::strcmp(info->dlpi_name, linked->l_name) != 0) {
          return 0;
        }
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
          if (segment.p_type == PT_GNU_RELRO) {
            map->readOnlyAfterLoadBegin = begin;
            map->readOnlyAfterLoadEnd = begin + segment.p_memsz;
          }
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_R) == 0) continue;
          ModuleRegion region;
          region.begin = begin;
          region.end = begin + segment.p_memsz;
          region.writable = (segment.p_flags & PF_W) != 0;
          region.executable = (segment.p_flags & PF_X) != 0;
          map->regions.push_back(region);
        }
        return 1;
      },
      &search);
  if (map.regions.empty()) return "the loader shows no readable segment of the module";
  return std::nullopt;
}

std::optional<SymbolRecord> symbolRecord(void*, const void* address) {
  // The dynamic symbol the address resolved to, as the loader records it.
  Dl_info info{};
  void* entry = nullptr;
  SymbolRecord record;
  if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr ||
      info.dli_saddr != address) {
    return record;
  }
  const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
  const unsigned type = ELF64_ST_TYPE(symbol->st_info);
  if (type == STT_FUNC || type == STT_GNU_IFUNC) {
    record.kind = SymbolRecord::Kind::Function;
  } else if (type == STT_OBJECT) {
    record.kind = SymbolRecord::Kind::DataObject;
    record.size = symbol->st_size;
  } else {
    record.kind = SymbolRecord::Kind::Other;
  }
  return record;
}

}  // namespace quillmark::host::platform

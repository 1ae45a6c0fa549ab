// A module through the system's loader: opened, looked up, mapped as the
// loader laid it out, closed, and whether it is still mapped after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::host::platform {

// The file format the system's loader takes.
enum class ModuleFormat { Elf, Pe };
ModuleFormat moduleFormat();

// Opens the module file at `path` with every symbol bound now; null when the
// loader refuses, with its reason in `error` (not naming the path, which the
// caller names already).
void* openModule(const std::string& path, std::string& error);
// The address `module` exports under `name`; null when it exports none.
void* moduleSymbol(void* module, const char* name);
// Closes what openModule opened: the loader runs the module's static
// destructors and unmaps it once nothing else holds it.
void closeModule(void* module);

// Whether the module file at `path` is still mapped into this process, by
// this path or another naming the same file, asked without loading it. After
// the host closes a module this must be false: a module that stays behind
// keeps its code, its statics and whatever it registered alive, and the next
// load is not a fresh one.
bool isModuleLoaded(const std::string& path);

// One mapped part of a module's image: a loadable segment (ELF) or section
// (PE) that may be read.
struct ModuleRegion {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;  // one past the last byte
  bool writable = false;
  bool executable = false;
};
// A module's image as the loader mapped it.
struct ModuleMap {
  std::vector<ModuleRegion> regions;
  // Made read-only once relocated (ELF's PT_GNU_RELRO), though its region
  // says writable.
  std::uintptr_t readOnlyAfterLoadBegin = 0;
  std::uintptr_t readOnlyAfterLoadEnd = 0;
};
// Fills `map` with the readable parts of the open `module`'s image; what is
// wrong when the loader shows none.
std::optional<std::string> mapModule(void* module, ModuleMap& map);

// What the loader's records say of a symbol a module exports.
struct SymbolRecord {
  enum class Kind { NotASymbol, Function, DataObject, Other };
  Kind kind = Kind::NotASymbol;
  std::size_t size = 0;  // for a data object
};
// The record of the symbol at `address` in the open `module`; nothing where
// the loader keeps none (a DLL's export table records an address only).
std::optional<SymbolRecord> symbolRecord(void* module, const void* address);

}  // namespace quillmark::host::platform

// Naming code on Windows: the module an address is in, and by the module's
// own file its COFF symbol table and DWARF line table (as mingw-w64 writes
// them; no system library reads them), or the offset and the address that
// addr2line wants.
#include <windows.h>
//

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "code_names/code_location.h"
#include "code_names/demangled_name.h"
#include "code_names/pe_code_names.h"

namespace quillmark::code_names {

namespace {

// The module's file, by its wide name, which holds any character.
std::filesystem::path moduleFile(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (int tries = 0; tries < 8; ++tries) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return std::filesystem::path(path.substr(0, length));
    path.resize(path.size() * 2);
  }
  return {};
}

}  // namespace

std::optional<CodePlace> codePlace(const void* address) {
  if (address == nullptr) return std::nullopt;
  // The module and the offset in it; the call is the byte before a return
  // address.
  const auto at = reinterpret_cast<std::uintptr_t>(address) - 1;
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(at), &module)) {
    return std::nullopt;
  }
  char name[MAX_PATH] = "?";
  if (GetModuleFileNameA(module, name, MAX_PATH) == 0) std::strcpy(name, "?");
  CodePlace place;
  place.module = name;
  place.offset = at - reinterpret_cast<std::uintptr_t>(module);
  const std::optional<PeCodeName> named = peCodeNameInFile(moduleFile(module), place.offset);
  if (named && !named->function.empty()) {
    place.function = demangledName(named->function);
    if (named->line) {
      place.file = named->line->file;
      place.line = named->line->line;
    }
  } else if (named) {
    place.addr2lineAddress = named->imageBase + place.offset;
  }
  return place;
}

}  // namespace quillmark::code_names

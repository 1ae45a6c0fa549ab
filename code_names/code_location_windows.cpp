// Naming code on Windows: the module an address is in, and by the module's
// own file its COFF symbol table and DWARF line table (as mingw-w64 writes
// them; no system library reads them), or the offset and the address that
// addr2line wants.
#include <windows.h>
//

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "code_names/code_location.h"
#include "code_names/demangled_name.h"
#include "code_names/pe_code_names.h"
#include "text/command_line_word.h"

namespace quillmark::code_names {

namespace {

std::string hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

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

std::string codeLocation(const void* address) {
  if (address == nullptr) return "";
  // The module and the offset in it; the call is the byte before a return
  // address.
  const auto at = reinterpret_cast<std::uintptr_t>(address) - 1;
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(at), &module)) {
    return "";
  }
  char name[MAX_PATH] = "?";
  if (GetModuleFileNameA(module, name, MAX_PATH) == 0) std::strcpy(name, "?");
  const std::uint64_t offset = at - reinterpret_cast<std::uintptr_t>(module);
  const std::optional<PeCodeName> named = peCodeNameInFile(moduleFile(module), offset);
  if (named && !named->function.empty()) {
    const std::string function = demangledName(named->function);
    if (named->line)
      return function + " (" + named->line->file + ":" + std::to_string(named->line->line) + ")";
    return function + " in " + name;
  }
  std::string located = std::string(name) + "+" + hex(offset);
  // addr2line counts from where the module asks to be loaded, not from
  // where it was.
  if (named)
    located += " (addr2line -e " + text::commandLineWord(name) + " " +
               hex(named->imageBase + offset) + ")";
  return located;
}

}  // namespace quillmark::code_names

// Modules on Windows: LoadLibrary, and the image it mapped.
#include <windows.h>
//

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "host/platform/module.h"

namespace quillmark::host::platform {

namespace {

// "Windows error N", and the system's own words for it where it has them.
std::string windowsError(DWORD code) {
  std::string text = "Windows error " + std::to_string(code);
  char words[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, words, sizeof words, nullptr);
  while (length > 0 && (words[length - 1] == '\n' || words[length - 1] == '\r' ||
                        words[length - 1] == ' ' || words[length - 1] == '.')) {
    --length;
  }
  std::string said(words, length);
  // Some messages leave a place for the file's name, which the caller gives.
  for (std::size_t at = said.find("%1"); at != std::string::npos; at = said.find("%1")) {
    said.replace(at, 2, "this file");
  }
  if (!said.empty()) text += ": " + said;
  return text;
}

}  // namespace

ModuleFormat moduleFormat() { return ModuleFormat::Pe; }

void* openModule(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) error = windowsError(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* moduleSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void closeModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

bool isModuleLoaded(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  const std::string full = absolute.empty() ? path : absolute.string();
  // By full path, and by base name, which is how the loader lists a module
  // it has mapped.
  if (GetModuleHandleA(full.c_str()) != nullptr) return true;
  const std::string base = std::filesystem::path(full).filename().string();
  return !base.empty() && GetModuleHandleA(base.c_str()) != nullptr;
}

std::optional<std::string> mapModule(void* module, ModuleMap& map) {
  // The image's own headers, as the loader mapped them from the file whose
  // headers were checked before loading.
  const auto base = reinterpret_cast<std::uintptr_t>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const DWORD traits = section->Characteristics;
    if ((traits & IMAGE_SCN_MEM_READ) == 0) continue;
    const DWORD size =
        section->Misc.VirtualSize != 0 ? section->Misc.VirtualSize : section->SizeOfRawData;
    ModuleRegion region;
    region.begin = base + section->VirtualAddress;
    region.end = region.begin + size;
    region.writable = (traits & IMAGE_SCN_MEM_WRITE) != 0;
    region.executable = (traits & IMAGE_SCN_MEM_EXECUTE) != 0;
    map.regions.push_back(region);
  }
  return std::nullopt;
}

std::optional<SymbolRecord> symbolRecord(void*, const void*) { return std::nullopt; }

}  // namespace quillmark::host::platform

/*
 * Loads a plugin module with the system loader, but only after checking its file, and checks what
 * it exports before calling any of it. The constructor opens the library under a ModuleActivity so
 * that a crash is named as the load phase. It then finds the `exports` descriptor, records the
 * module's mapped regions in findRegions, and tests each pointer in the descriptor against them.
 * holdsData, holdsCode and textAt answer only from those regions. Any refusal closes the library
 * and throws ModuleError naming the module.
 */
#include "host/session/module_loader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/session/input_file.h"
#include "host/session/module_activity.h"
#include "host/session/module_image.h"
#include "host/session/thrown.h"
#include "pluginsdk/host/descriptor_texts.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#endif

namespace quillmark::host {

namespace {

#if defined(_WIN32)
// "Windows error N", and the system's own words for it where it has them.
std::string windowsError(DWORD code) {
  std::string text = "Windows error " + std::to_string(code);
  char words[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, words, sizeof words, nullptr);
  // The trailing newline, spaces and full stop come off so the words fit inside the host's own
  // sentence. When the system has no words for the code, FormatMessage returns 0 and only the
  // number is left.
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

constexpr auto moduleProblem = peModuleProblem;

void* openLibrary(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) error = windowsError(GetLastError());
  return reinterpret_cast<void*>(module);
}
void* findSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
#else
constexpr auto moduleProblem = elfModuleProblem;

// The loader's message with each C++ symbol name in it demangled, so that a
// missing "_ZTIN9BakkesMod6Plugin15BakkesModPluginE" reads "typeinfo for
// BakkesMod::Plugin::BakkesModPlugin".
std::string demangled(const std::string& message) {
  std::string result;
  std::size_t at = 0;
  while (at < message.size()) {
    const std::size_t start = message.find("_Z", at);
    if (start == std::string::npos) break;
    std::size_t end = start;
    // A mangled name runs over letters, digits, '_', '.' and '$', so a dotted suffix stays part of
    // the name.
    while (end < message.size() &&
           (std::isalnum(static_cast<unsigned char>(message[end])) || message[end] == '_' ||
            message[end] == '.' || message[end] == '$')) {
      ++end;
    }
    const std::string mangled = message.substr(start, end - start);
    // Only a "_Z" that starts a word is demangled; in "foo_Zbar" it is copied unchanged.
    const bool startsWord =
        start == 0 || !(std::isalnum(static_cast<unsigned char>(message[start - 1])) ||
                        message[start - 1] == '_');
    result += message.substr(at, start - at);
    result += startsWord ? demangledName(mangled) : mangled;
    at = end;
  }
  return result + message.substr(std::min(at, message.size()));
}

void* openLibrary(const std::string& path, std::string& error) {
  // A path without a slash would make dlopen search the library path.
  const std::string explicitPath = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves every symbol at load, so a missing one fails here with the loader's message
  // rather than later during a frame. RTLD_LOCAL keeps the module's symbols from resolving
  // references in libraries loaded later.
  void* library = dlopen(explicitPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* said = dlerror();
    std::string message = said != nullptr ? said : "unknown loader error";
    // The loader starts with the path, which the caller names already.
    if (message.rfind(explicitPath + ": ", 0) == 0) message.erase(0, explicitPath.size() + 2);
    error = demangled(message);
  }
  return library;
}
void* findSymbol(void* library, const char* name) { return dlsym(library, name); }
void closeLibrary(void* library) { dlclose(library); }
#endif

}  // namespace

// Checks the file's headers before the loader maps it, so no static constructor runs for a file
// that is not a module in this platform's format. Each InputFileError kind gets its own
// ModuleError wording; system errors leave the switch and fall through to the generic read
// failure.
void checkModuleFile(const std::string& path) {
  const std::string shownPath = shownName(path);
  try {
    InputFile file(path);
    const auto problem =
        moduleProblem([&file](std::uint64_t offset, void* into,
                              std::size_t count) { return file.readAt(offset, into, count); },
                      file.size());
    if (problem) throw ModuleError(shownPath + ": not a loadable module: " + *problem);
  } catch (const InputFileError& error) {
    switch (error.kind()) {
      case InputFileError::Kind::NotFound:
        throw ModuleError(shownPath + ": no such plugin module");
      case InputFileError::Kind::NotAFile:
        throw ModuleError(shownPath + ": " + error.what() + ", not a plugin module");
      case InputFileError::Kind::System:
        break;
    }
    throw ModuleError(shownPath + ": cannot read the plugin module: " + error.what());
  }
}

LoadedModule::LoadedModule(const std::string& path, BuildCheck check)
    : path_(path), shownPath_(shownName(path)) {
  checkModuleFile(path);

  std::string error;
  {
    // The activity covers the open alone: a crash in the module's static constructors is reported
    // as the load phase, and the note lapses before the checks below run.
    const ModuleActivity activity(shownPath_, Phase::Load);
    handle_ = openLibrary(path, error);
  }
  if (handle_ == nullptr) {
    throw ModuleError(shownPath_ + ": not a loadable module: " + shownName(error));
  }
  descriptor_ = static_cast<const PluginDescriptor*>(findSymbol(handle_, "exports"));
  if (descriptor_ == nullptr) refuse("module has no `exports` descriptor");
  findRegions();
  checkExports();

  // This is checked after checkExports, so apiBuild is read only once the descriptor is known to
  // lie in the module's data.
  if (check == BuildCheck::Require && descriptor_->apiBuild != kPluginApiBuild) {
    refuse("module is for plugin API build " + std::to_string(descriptor_->apiBuild) +
           ", this host speaks build " + std::to_string(kPluginApiBuild));
  }
  // Each text field listed in kDescriptorTexts may be null. When it is set, it must be a
  // NUL-terminated string inside one readable region of the module.
  for (const pluginsdk::host::DescriptorText& each : pluginsdk::host::kDescriptorTexts) {
    const char* text = descriptor_->*each.field;
    if (text != nullptr && !textAt(text)) {
      refuse("the descriptor's " + std::string(each.name) +
             " is not text inside the module (it points to another address)");
    }
  }
  if (descriptor_->createEntry == nullptr || descriptor_->deleteEntry == nullptr) {
    refuse("module's descriptor lacks createEntry or deleteEntry");
  }
  // A function pointer as an address, to see where it points; never called
  // unless it lies in the module's code.
  const auto codeAddress = [](auto function) {
    return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(function));
  };
  // Both entries must point into an executable region of this module; a pointer into data or into
  // another library is refused before either one is called.
  if (!holdsCode(codeAddress(descriptor_->createEntry)) ||
      !holdsCode(codeAddress(descriptor_->deleteEntry))) {
    refuse("the descriptor's createEntry or deleteEntry is not code of the module");
  }
}

LoadedModule::~LoadedModule() {
  // A null handle means leaveOpen or refuse has run, so the library is never closed twice.
  if (handle_ == nullptr) return;  // left open
  // Closing can run the module's static destructors, so the crash reporter names this as the
  // unload phase.
  const ModuleActivity activity(shownPath_, Phase::Unload);
  closeLibrary(handle_);
}

void LoadedModule::leaveOpen() noexcept { handle_ = nullptr; }

// A throw from the constructor skips the destructor, so the library is closed here before
// throwing.
void LoadedModule::refuse(const std::string& what) {
  closeLibrary(handle_);
  handle_ = nullptr;
  throw ModuleError(shownPath_ + ": " + what);
}

#if defined(_WIN32)
void LoadedModule::findRegions() {
  // The image's own headers, as the loader mapped them from the file whose
  // headers were checked before loading.
  const auto base = reinterpret_cast<std::uintptr_t>(handle_);
  // e_lfanew is the offset of the NT headers from the image base, and the section table follows
  // them.
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const DWORD traits = section->Characteristics;
    if ((traits & IMAGE_SCN_MEM_READ) == 0) continue;
    // VirtualSize is the section's size in memory; the raw size is used when VirtualSize is zero.
    const DWORD size =
        section->Misc.VirtualSize != 0 ? section->Misc.VirtualSize : section->SizeOfRawData;
    Region region;
    region.begin = base + section->VirtualAddress;
    region.end = region.begin + size;
    region.writable = (traits & IMAGE_SCN_MEM_WRITE) != 0;
    region.executable = (traits & IMAGE_SCN_MEM_EXECUTE) != 0;
    regions_.push_back(region);
  }
}

void LoadedModule::checkExports() {
  // A DLL's export table says nothing of what a name is: it must at least be
  // readable data of the module with room for a whole descriptor.
  if (!holdsData(descriptor_, sizeof(PluginDescriptor))) {
    refuse("`exports` is not a 64-byte descriptor in the module's data");
  }
}
#else
void LoadedModule::findRegions() {
  link_map* map = nullptr;
  // The link map gives the module's base address and name, which pick out its entry among all the
  // loaded objects below.
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
    refuse("the loader keeps no map of the module");
  }
  struct Search {
    const link_map* map;
    LoadedModule* module;
  } search{map, this};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto& [map, module] = *static_cast<Search*>(data);
        // dl_iterate_phdr visits every loaded object; the module's entry is the one with the same
        // base address and the same name. Returning 0 moves on to the next object, and returning 1
        // stops the walk.
        if (info->dlpi_addr != map->l_addr || info->dlpi_name == nullptr ||
            map->l_name == nullptr || std::strcmp(info->dlpi_name, map->l_name) != 0) {
          return 0;
        }
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
          // PT_GNU_RELRO covers data the loader makes read-only after relocation. Its range is
          // kept so that holdsData can refuse writes into it, even though the PT_LOAD segment
          // holding it is marked writable.
          if (segment.p_type == PT_GNU_RELRO) {
            module->readOnlyAfterLoadBegin_ = begin;
            module->readOnlyAfterLoadEnd_ = begin + segment.p_memsz;
          }
          // Only loadable, readable segments become regions. p_memsz includes the zero-filled tail
          // past the file's bytes.
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_R) == 0) continue;
          Region region;
          region.begin = begin;
          region.end = begin + segment.p_memsz;
          region.writable = (segment.p_flags & PF_W) != 0;
          region.executable = (segment.p_flags & PF_X) != 0;
          module->regions_.push_back(region);
        }
        return 1;
      },
      &search);
  if (regions_.empty()) refuse("the loader shows no readable segment of the module");
}

void LoadedModule::checkExports() {
  // The dynamic symbol `exports` resolved to: a function or an object of
  // another size is not a descriptor, however its first bytes look.
  Dl_info info{};
  void* entry = nullptr;
  // dladdr1 with RTLD_DL_SYMENT returns the symbol-table entry of the symbol that holds the
  // address. dli_saddr must equal the address exactly, so a pointer into the middle of some other
  // symbol is refused.
  if (dladdr1(descriptor_, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr ||
      info.dli_saddr != descriptor_) {
    refuse("`exports` is not a symbol of the module");
  }
  const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
  const unsigned type = ELF64_ST_TYPE(symbol->st_info);
  // STT_GNU_IFUNC marks a resolver function, so it is refused along with plain functions.
  if (type == STT_FUNC || type == STT_GNU_IFUNC) {
    refuse("`exports` is a function, not a descriptor");
  }
  if (type != STT_OBJECT) refuse("`exports` is not a data object");
  // At least a descriptor's size, not exactly: AddressSanitizer pads every
  // global it guards and counts the padding in the symbol's size.
  if (symbol->st_size < sizeof(PluginDescriptor)) {
    refuse("`exports` is " + std::to_string(symbol->st_size) + " bytes, smaller than a " +
           std::to_string(sizeof(PluginDescriptor)) + "-byte descriptor");
  }
  if (!holdsData(descriptor_, sizeof(PluginDescriptor))) {
    refuse("`exports` does not lie in the module's own data");
  }
}
#endif

const LoadedModule::Region* LoadedModule::regionOf(std::uintptr_t address) const noexcept {
  for (const Region& region : regions_) {
    if (address >= region.begin && address < region.end) return &region;
  }
  return nullptr;
}

bool LoadedModule::holdsData(const void* address, std::size_t size, Access access) const noexcept {
  const auto begin = reinterpret_cast<std::uintptr_t>(address);
  const Region* region = regionOf(begin);
  // Executable regions never count as data. Writing the check as size > end - begin avoids
  // overflow in begin + size; for example, begin 0x1000 in a region ending at 0x1040 allows at
  // most 64 bytes.
  if (region == nullptr || region->executable || size > region->end - begin) return false;
  if (access == Access::Read) return true;
  const std::uintptr_t end = begin + size;
  // Any overlap with the RELRO range refuses write access, even an overlap of a single byte.
  const bool madeReadOnly = begin < readOnlyAfterLoadEnd_ && end > readOnlyAfterLoadBegin_;
  return region->writable && !madeReadOnly;
}

bool LoadedModule::holdsCode(const void* address) const noexcept {
  const Region* region = regionOf(reinterpret_cast<std::uintptr_t>(address));
  return region != nullptr && region->executable;
}

std::optional<std::string_view> LoadedModule::textAt(const char* text) const noexcept {
  const Region* region = regionOf(reinterpret_cast<std::uintptr_t>(text));
  if (region == nullptr) return std::nullopt;
  // memchr looks no further than the region's end, so a string with no terminator inside the
  // region is refused instead of being read past the region.
  const std::size_t room = region->end - reinterpret_cast<std::uintptr_t>(text);
  const void* end = std::memchr(text, '\0', room);
  if (end == nullptr) return std::nullopt;
  // The view leaves out the terminator; for example, "ab\0" gives length 2.
  return std::string_view(text, static_cast<std::size_t>(static_cast<const char*>(end) - text));
}

}  // namespace quillmark::host

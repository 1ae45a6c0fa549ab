/*
 * Turns a module path into an open, checked LoadedModule. The file's headers are checked without
 * loading it, and the system loader then opens it inside a Load-phase ModuleActivity. After that
 * come checks on exports, the region map, the interface build, the descriptor's texts and its
 * entry points, and any failure closes the module and throws. The region map also answers
 * holdsData, holdsCode and textAt for later callers.
 */
#include "host/module/module_loader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "code_names/demangled_name.h"
#include "host/crash/thrown.h"
#include "host/input/input_file.h"
#include "host/module/module_activity.h"
#include "host/module/module_image.h"
#include "host/platform/module.h"
#include "pluginsdk/host/descriptor_texts.h"
#include "pluginsdk/host/world.h"

namespace quillmark::host {

namespace {

// The loader's message with each C++ symbol name in it demangled, so that a
// missing "_ZTIN9BakkesMod6Plugin15BakkesModPluginE" reads "typeinfo for
// BakkesMod::Plugin::BakkesModPlugin".
std::string demangled(const std::string& message) {
  // Builds the result piece by piece: the text before each "_Z" run, then that run passed through
  // demangledName, then the rest after the last run.
  std::string result;
  std::size_t at = 0;
  while (at < message.size()) {
    const std::size_t start = message.find("_Z", at);
    if (start == std::string::npos) break;
    std::size_t end = start;
    while (end < message.size() &&
           (std::isalnum(static_cast<unsigned char>(message[end])) || message[end] == '_' ||
            message[end] == '.' || message[end] == '$')) {
      ++end;
    }
    const std::string mangled = message.substr(start, end - start);
    // A "_Z" inside a longer identifier, as in "x_Zy", is copied unchanged.
    const bool startsWord =
        start == 0 || !(std::isalnum(static_cast<unsigned char>(message[start - 1])) ||
                        message[start - 1] == '_');
    result += message.substr(at, start - at);
    result += startsWord ? code_names::demangledName(mangled) : mangled;
    at = end;
  }
  return result + message.substr(std::min(at, message.size()));
}

}  // namespace

void checkModuleFile(const std::string& path) {
  const std::string shownPath = shownName(path);
  try {
    InputFile file(path);
    // The platform's module format picks the header check, which reads the file through readAt and
    // uses the size it had when opened.
    const auto moduleProblem =
        platform::moduleFormat() == platform::ModuleFormat::Pe ? peModuleProblem : elfModuleProblem;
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
  // Headers are checked first, so a truncated file never reaches the system loader.
  checkModuleFile(path);

  std::string error;
  {
    // Opening can run the module's own initializers, so it happens inside a Load activity, and
    // that activity ends before any refusal is thrown.
    const ModuleActivity activity(shownPath_, Phase::Load);
    handle_ = platform::openModule(path, error);
  }
  if (handle_ == nullptr) {
    throw ModuleRefused(shownPath_ + ": not a loadable module: " + shownName(demangled(error)));
  }
  descriptor_ = static_cast<const PluginDescriptor*>(platform::moduleSymbol(handle_, "exports"));
  if (descriptor_ == nullptr) refuse("module has no `exports` descriptor");
  // mapModule fills map_, which every holdsData, holdsCode and textAt call below relies on, so it
  // must come before checkExports.
  if (const auto problem = platform::mapModule(handle_, map_)) refuse(*problem);
  checkExports();

  // With BuildCheck::Skip, a descriptor of another build goes on to the remaining checks.
  if (check == BuildCheck::Require && descriptor_->apiBuild != kPluginApiBuild) {
    refuse("module is for plugin API build " + std::to_string(descriptor_->apiBuild) +
               ", this host speaks build " + std::to_string(kPluginApiBuild),
           Refusal::OtherBuild);
  }
  // Each descriptor text field is read through its member pointer. A null one is allowed; any
  // other must end inside a module region.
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
  // Both entry points must fall in an executable region before anything may call them.
  if (!holdsCode(codeAddress(descriptor_->createEntry)) ||
      !holdsCode(codeAddress(descriptor_->deleteEntry))) {
    refuse("the descriptor's createEntry or deleteEntry is not code of the module");
  }
}

LoadedModule::~LoadedModule() { unload(); }

std::size_t LoadedModule::unload() {
  // After unload, leaveOpen or a refusal the handle is null, so a second call, or the destructor,
  // does nothing and returns 0.
  if (handle_ == nullptr) return 0;  // unloaded, or left open
  pluginsdk::host::World& game = pluginsdk::host::world();
  // The world is closed to drawables first, so only those registered during the unload are
  // counted; for example, 3 dropped before and 5 after returns 2.
  game.closeToDrawables();
  const std::size_t droppedBefore = game.drawablesDropped();
  {
    const ModuleActivity activity(shownPath_, Phase::Unload);
    platform::closeModule(handle_);
  }
  handle_ = nullptr;
  return game.drawablesDropped() - droppedBefore;
}

// Forgetting the handle without closing it leaves the module mapped, because unload and the
// destructor then see null.
void LoadedModule::leaveOpen() noexcept { handle_ = nullptr; }

void LoadedModule::refuse(const std::string& what, Refusal refusal) {
  // The handle is closed here because a throw from the constructor means the destructor never
  // runs.
  platform::closeModule(handle_);
  handle_ = nullptr;
  if (refusal == Refusal::OtherBuild) throw ModuleError(shownPath_ + ": " + what);
  throw ModuleRefused(shownPath_ + ": " + what);
}

void LoadedModule::checkExports() {
  const std::optional<platform::SymbolRecord> record = platform::symbolRecord(handle_, descriptor_);
  if (!record) {
    // The loader's export table says nothing of what a name is: it must at
    // least be readable data of the module with room for a whole descriptor.
    if (!holdsData(descriptor_, sizeof(PluginDescriptor))) {
      refuse("`exports` is not a 64-byte descriptor in the module's data");
    }
    return;
  }
  // The symbol `exports` resolved to: a function or an object of another
  // size is not a descriptor, however its first bytes look.
  switch (record->kind) {
    case platform::SymbolRecord::Kind::NotASymbol:
      refuse("`exports` is not a symbol of the module");
    case platform::SymbolRecord::Kind::Function:
      refuse("`exports` is a function, not a descriptor");
    case platform::SymbolRecord::Kind::Other:
      refuse("`exports` is not a data object");
    case platform::SymbolRecord::Kind::DataObject:
      break;
  }
  // At least a descriptor's size, not exactly: AddressSanitizer pads every
  // global it guards and counts the padding in the symbol's size.
  if (record->size < sizeof(PluginDescriptor)) {
    refuse("`exports` is " + std::to_string(record->size) + " bytes, smaller than a " +
           std::to_string(sizeof(PluginDescriptor)) + "-byte descriptor");
  }
  if (!holdsData(descriptor_, sizeof(PluginDescriptor))) {
    refuse("`exports` does not lie in the module's own data");
  }
}

const platform::ModuleRegion* LoadedModule::regionOf(std::uintptr_t address) const noexcept {
  for (const platform::ModuleRegion& region : map_.regions) {
    // The first region holding the address wins; each region is half-open, so an address equal to
    // its end is outside it.
    if (address >= region.begin && address < region.end) return &region;
  }
  return nullptr;
}

bool LoadedModule::holdsData(const void* address, std::size_t size, Access access) const noexcept {
  const auto begin = reinterpret_cast<std::uintptr_t>(address);
  const platform::ModuleRegion* region = regionOf(begin);
  // Checking size against end - begin, rather than begin + size, avoids wrapping. Executable
  // regions never count as data.
  if (region == nullptr || region->executable || size > region->end - begin) return false;
  if (access == Access::Read) return true;
  const std::uintptr_t end = begin + size;
  // A write range that overlaps any byte of the read-only-after-load range fails; for example,
  // bytes 10 to 20 against a range of 15 to 30.
  const bool madeReadOnly = begin < map_.readOnlyAfterLoadEnd && end > map_.readOnlyAfterLoadBegin;
  return region->writable && !madeReadOnly;
}

bool LoadedModule::holdsCode(const void* address) const noexcept {
  const platform::ModuleRegion* region = regionOf(reinterpret_cast<std::uintptr_t>(address));
  return region != nullptr && region->executable;
}

std::optional<std::string_view> LoadedModule::textAt(const char* text) const noexcept {
  const platform::ModuleRegion* region = regionOf(reinterpret_cast<std::uintptr_t>(text));
  if (region == nullptr) return std::nullopt;
  // memchr looks no further than the region's end, so a text with no NUL inside the region is
  // refused without reading past it.
  const std::size_t room = region->end - reinterpret_cast<std::uintptr_t>(text);
  const void* end = std::memchr(text, '\0', room);
  if (end == nullptr) return std::nullopt;
  return std::string_view(text, static_cast<std::size_t>(static_cast<const char*>(end) - text));
}

}  // namespace quillmark::host

// The reader of PE module files over a module this build made (with its
// symbol table and DWARF, as RelWithDebInfo leaves them), whole, cut short
// and spoilt: cut or spoilt, it names what it still can read truly, and
// nothing else.

#include <windows.h>
//

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "code_names/pe_code_names.h"
#include "tests/support/opened_module.h"

namespace quillmark::test {
namespace {

struct ModuleFile {
  std::string bytes;
  std::uint64_t getPlugin = 0;  // the function's offset in the loaded image
  std::uint64_t imageBase = 0;  // as the file's optional header has it
};

ModuleFile entryModule() {
  ModuleFile file;
  std::ifstream in(QUILLMARK_ENTRY_MODULE_PATH, std::ios::binary);
  file.bytes.assign(std::istreambuf_iterator<char>(in), {});
  const OpenedModule module(QUILLMARK_ENTRY_MODULE_PATH);
  const void* function = module.symbol("getPlugin");
  HMODULE base = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCSTR>(function), &base);
  file.getPlugin =
      reinterpret_cast<std::uintptr_t>(function) - reinterpret_cast<std::uintptr_t>(base);
  // The optional header's image base, read here apart from the reader.
  const auto peAt = *reinterpret_cast<const std::uint32_t*>(file.bytes.data() + 0x3c);
  file.imageBase = *reinterpret_cast<const std::uint64_t*>(file.bytes.data() + peAt + 24 + 24);
  return file;
}

TEST(PeModuleFileTest, NamesAFunctionItsFileAndLine) {
  const ModuleFile file = entryModule();
  ASSERT_GT(file.bytes.size(), 4096u);
  const std::optional<code_names::PeCodeName> named =
      code_names::peCodeName(file.bytes, file.getPlugin);
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->imageBase, file.imageBase);
  EXPECT_EQ(named->function, "getPlugin");
  ASSERT_TRUE(named->line.has_value());
  EXPECT_TRUE(named->line->file.ends_with("entry_module.cpp")) << named->line->file;
  EXPECT_EQ(named->line->line, 9);  // PLUGINSDK_DEFINE_PLUGIN's line
}

TEST(PeModuleFileTest, ACutOrSpoiltFileNamesOnlyWhatItTrulyHolds) {
  const ModuleFile file = entryModule();
  const std::size_t size = file.bytes.size();
  std::string spoilt = file.bytes;  // the second half garbage: sections and symbols
  for (std::size_t i = size / 2; i < size; ++i) spoilt[i] = static_cast<char>(0xff ^ (i * 7));
  const struct {
    const char* what;
    std::string image;
  } kCases[] = {
      {"the headers alone", file.bytes.substr(0, 1024)},
      {"half the file", file.bytes.substr(0, size / 2)},
      {"all but the last byte", file.bytes.substr(0, size - 1)},
      {"the second half garbage", spoilt},
  };
  for (const auto& [what, image] : kCases) {
    const std::optional<code_names::PeCodeName> named =
        code_names::peCodeName(image, file.getPlugin);
    if (!named) continue;
    EXPECT_EQ(named->imageBase, file.imageBase) << what;
    EXPECT_TRUE(named->function.empty() || named->function == "getPlugin")
        << what << ": " << named->function;
    if (named->line) {
      EXPECT_EQ(named->line->line, 9) << what;
    }
  }
  // One byte spoilt at a time across the whole file: whatever it hits, the
  // reader returns.
  for (std::size_t at = 0; at < size; at += size / 251 + 1) {
    std::string image = file.bytes;
    image[at] = static_cast<char>(~image[at]);
    (void)code_names::peCodeName(image, file.getPlugin);
  }
}

}  // namespace
}  // namespace quillmark::test

// Code named for a person, in a module loaded as a plugin is: the same
// shape on Linux (libdw) and Windows (the module file's own tables).

#include "code_names/code_location.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "tests/support/opened_module.h"

namespace quillmark::test {
namespace {

TEST(CodeLocationTest, NamesAModulesFunctionWithItsFileAndLine) {
  const OpenedModule module(QUILLMARK_ENTRY_MODULE_PATH);
  // One byte in, as a return address into the function would be. What is
  // inlined there from the SDK's header is named in its place.
  const auto* code = static_cast<const char*>(module.symbol("getPlugin")) + 1;
  const std::string named = code_names::codeLocation(code);
#if defined(__clang__) && !defined(_WIN32)
  // libdw finds no file and line in the line tables Clang 14 writes (the
  // sanitizer builds): the function and its module, then.
  const std::regex expected(R"(^getPlugin in .+entry_module\.so$)");
#else
  const std::regex expected(
      R"(^(getPlugin|pluginsdk::entry::makeOnFirstUse<.+>) \(.+\.(cpp|h):[1-9][0-9]*\)$)");
#endif
  EXPECT_TRUE(std::regex_search(named, expected)) << named;
}

TEST(CodeLocationTest, NamesNothingOutsideEveryModule) {
  EXPECT_EQ(code_names::codeLocation(nullptr), "");
  const auto heap = std::make_unique<char[]>(64);
  EXPECT_EQ(code_names::codeLocation(heap.get() + 8), "");
}

}  // namespace
}  // namespace quillmark::test

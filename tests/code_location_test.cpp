// Code named for a person, in a module loaded as a plugin is: the same
// shape on Linux (libdw) and Windows (the module file's own tables).

#include "code_names/code_location.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "tests/support/opened_module.h"
#include "text/command_line_word.h"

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

// Each shape a place is written in, by what the module's tables told of it.
TEST(CodeLocationTest, WritesAPlaceByWhatTheTablesTold) {
  const struct {
    code_names::CodePlace place;
    std::string text;
  } kCases[] = {
      {{"p.so", 0x10, "P::draw", "src/p.cpp", 7, 0}, "P::draw (src/p.cpp:7)"},
      {{"p.so", 0x10, "P::draw", "", 0, 0}, "P::draw in p.so"},
      {{"p.so", 0x1f, "", "src/p.cpp", 7, 0}, "p.so+0x1f"},
      {{"C:\\my plugins\\p.dll", 0x14ea, "", "", 0, 0x2637a14ea},
       "C:\\my plugins\\p.dll+0x14ea (addr2line -e " +
           text::commandLineWord("C:\\my plugins\\p.dll") + " 0x2637a14ea)"},
  };
  for (const auto& each : kCases) EXPECT_EQ(code_names::placeText(each.place), each.text);
}

// The project's own files are named relative to it; a toolchain's and the
// system's are absolute, on either system.
TEST(CodeLocationTest, TellsTheProjectsFilesFromTheToolchains) {
  const struct {
    const char* file;
    bool project;
  } kCases[] = {{"src/p.cpp", true},
                {"/usr/include/c++/12/bits/std_thread.h", false},
                {"C:/msys64/include/thread", false},
                {"\\\\server\\share\\x.h", false},
                {"", false}};
  for (const auto& each : kCases) {
    code_names::CodePlace place;
    place.file = each.file;
    EXPECT_EQ(place.inProjectFile(), each.project) << each.file;
  }
}

TEST(CodeLocationTest, NamesNothingOutsideEveryModule) {
  EXPECT_EQ(code_names::codeLocation(nullptr), "");
  const auto heap = std::make_unique<char[]>(64);
  EXPECT_EQ(code_names::codeLocation(heap.get() + 8), "");
}

}  // namespace
}  // namespace quillmark::test

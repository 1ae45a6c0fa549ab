// Which names `new` takes: one table, a case for each kind of name that
// would break the written project (or does not), with the words that say
// why. That every such name the compilers and the C library have is
// refused is project_names_toolchain.cmake's to show, from the toolchains.

#include "host/new/project_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace quillmark::host {
namespace {

constexpr const char* kTaken = "is a name the kit's headers or the template use";
constexpr const char* kShape = "does not start with a capital letter and a small one";
constexpr const char* kCharacters = "holds a character other than an ASCII letter, a digit or '_'";

TEST(ProjectNames, EachKindOfName) {
  struct Case {
    std::string name;
    std::string problem;  // empty: taken
  };
  const Case cases[] = {
      // Taken: class names as authors write them.
      {"MyOverlay", ""},
      {"Clock", ""},
      {"Boost_Meter2", ""},
      {"Ab", ""},
      // Words of the template's strings and comments are no names.
      {"Ada", ""},
      {"Viewing", ""},
      {std::string(64, 'a').replace(0, 1, "A"), ""},
      // What a name is made of.
      {"", "is empty"},
      {std::string(65, 'a').replace(0, 1, "A"), "is longer than 64 characters"},
      {"1Clock", kShape},
      {"my-clock", kCharacters},
      {"Clock\nrm", kCharacters},
      {"Cl ock", kCharacters},
      {"Ünïcödé", kCharacters},
      {"Café", kCharacters},
      {"My__Clock", "holds \"__\", kept for the compiler"},
      // Keywords, macros, the standard library's and C's names, CMake's
      // targets: none starts with a capital and a small letter.
      {"class", kShape},
      {"int", kShape},
      {"and", kShape},
      {"linux", kShape},
      {"unix", kShape},
      {"errno", kShape},
      {"EOF", kShape},
      {"NULL", kShape},
      {"INT32_MAX", kShape},
      {"L_tmpnam", kShape},
      {"std", kShape},
      {"size_t", kShape},
      {"abort", kShape},
      {"test", kShape},
      {"all", kShape},
      {"install", kShape},
      {"package", kShape},
      {"ALL_BUILD", kShape},
      {"_Clock", kShape},
      {"X", kShape},
      {"HUD", kShape},
      // Quillmark's own class.
      {"Quillmark",
       "is Quillmark's own: validate holds a plugin of that class to Quillmark's panel"},
      // Windows devices, which no file can be named.
      {"Con", "is the name of a device on Windows"},
      {"Nul", "is the name of a device on Windows"},
      {"Com1", "is the name of a device on Windows"},
      {"Lpt9", "is the name of a device on Windows"},
      {"Com0", ""},
      // The template's names and the SDK's and its test library's, as they
      // are written: C++ tells case apart.
      {"CanvasWrapper", kTaken},
      {"BakkesMod", kTaken},
      {"Vector2", kTaken},
      {"ArrayWrapper", kTaken},
      {"PluginHost", kTaken},
      {"Frame", kTaken},
      {"Canvaswrapper", ""},
      {"Line", ""},
      {"Speedometer", ""},
      {"Panel", ""},
      // The kit's library (pluginsdk.dll), which a file system that ignores
      // case would not tell from the module.
      {"Pluginsdk", "is, but for case, the name of the kit's library"},
      {"PluginSDK", "is, but for case, the name of the kit's library"},
  };
  for (const Case& each : cases) EXPECT_EQ(nameProblem(each.name), each.problem) << each.name;
}

// The names project_names_toolchain.cmake gathers from the compilers, in
// the file it names: each must be refused. Disabled: it runs only so.
TEST(ProjectNames, DISABLED_EveryNameOfTheToolchains) {
  const char* file = std::getenv("QUILLMARK_TOOLCHAIN_NAMES");
  ASSERT_NE(file, nullptr) << "run by project_names_toolchain.cmake";
  std::ifstream names(file);
  ASSERT_TRUE(names) << file;
  std::size_t read = 0;
  for (std::string name; std::getline(names, name); ++read)
    EXPECT_NE(nameProblem(name), "") << name << " is taken";
  EXPECT_GT(read, 0u);
}

}  // namespace
}  // namespace quillmark::host

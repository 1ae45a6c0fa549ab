// The entry points' contract as a host meets it, held over every module we
// make: Quillmark's own, and one made with PLUGINSDK_DEFINE_PLUGIN alone. Each
// is loaded from its file; its descriptor carries what it was made with, and
// getPlugin and deleteMe make one plugin object on first use and drop it
// again, at one address for the module's life.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "pluginsdk/host/world.h"
#include "pluginsdk/host/wrapper_audit.h"
#include "pluginsdk/plugin.h"
#include "pluginsdk/plugin_descriptor.h"
#include "tests/support/descriptor_bytes.h"
#include "tests/support/opened_module.h"

namespace quillmark::test {
namespace {

using BakkesMod::Plugin::BakkesModPlugin;
using ::testing::ElementsAre;
using PluginHandle = std::shared_ptr<BakkesModPlugin>;

// A module and what its descriptor must say.
struct Module {
  const char* name;
  std::string path;
  int apiBuild;
  int typeFlags;
  const char* sourceFileName;  // relative to the project, as the build records it
  const char* pluginClass;
  const char* displayName;
  std::string versionText;
  friend void PrintTo(const Module& module, std::ostream* os) { *os << module.name; }
};

class EntryPointTest : public ::testing::TestWithParam<Module> {
 protected:
  void SetUp() override {
    world.reset();
    audit_.emplace(world);
    module_.emplace(GetParam().path);
    exports = module_->symbolAs<const PluginDescriptor>("exports");
    getPlugin = reinterpret_cast<std::uintptr_t (*)()>(module_->symbol("getPlugin"));
    deleteMe = reinterpret_cast<void (*)()>(module_->symbol("deleteMe"));
  }

  void TearDown() override {
    module_.reset();
    EXPECT_FALSE(OpenedModule::isLoaded(GetParam().path));
    EXPECT_EQ(audit_->leaked(), 0u);
    world.reset();
  }

  static PluginHandle& handleAt(std::uintptr_t address) {
    return *reinterpret_cast<PluginHandle*>(address);
  }
  void* symbol(const char* name) const { return module_->symbol(name); }

  pluginsdk::host::World& world = pluginsdk::host::world();
  const PluginDescriptor* exports = nullptr;
  std::uintptr_t (*getPlugin)() = nullptr;
  void (*deleteMe)() = nullptr;

 private:
  std::optional<OpenedModule> module_;
  std::optional<pluginsdk::host::WrapperAudit> audit_;  // from SetUp, before the module loads
};

TEST_P(EntryPointTest, ExportsCarriesEveryFieldAndZeroGaps) {
  const Module& module = GetParam();
  unsigned char bytes[64];
  std::memcpy(bytes, exports, sizeof bytes);

  // apiBuild and its gap; typeFlags and its gap, little-endian.
  EXPECT_THAT(bytesAt(bytes, 0, 8), ElementsAre(module.apiBuild, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_THAT(bytesAt(bytes, 40, 8), ElementsAre(module.typeFlags, 0, 0, 0, 0, 0, 0, 0));

  EXPECT_STREQ(textAt(bytes, 8), module.sourceFileName);
  EXPECT_STREQ(textAt(bytes, 16), module.pluginClass);
  EXPECT_STREQ(textAt(bytes, 24), module.displayName);
  EXPECT_EQ(std::string(textAt(bytes, 32)), module.versionText);
  EXPECT_EQ(wordAt(bytes, 48), reinterpret_cast<std::uintptr_t>(symbol("getPlugin")));
  EXPECT_EQ(wordAt(bytes, 56), reinterpret_cast<std::uintptr_t>(symbol("deleteMe")));
}

TEST_P(EntryPointTest, TwoGetPluginCallsGiveOneObjectAtOneAddress) {
  const std::uintptr_t first = getPlugin();
  const BakkesModPlugin* object = handleAt(first).get();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(getPlugin(), first);
  EXPECT_EQ(handleAt(first).get(), object);
  EXPECT_EQ(handleAt(first).use_count(), 1);
}

TEST_P(EntryPointTest, DeleteMeThenGetPluginGivesANewObjectAtTheSameAddress) {
  const std::uintptr_t address = getPlugin();
  const std::weak_ptr<BakkesModPlugin> first = handleAt(address);
  deleteMe();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(handleAt(address).get(), nullptr);
  EXPECT_EQ(handleAt(address).use_count(), 0);

  EXPECT_EQ(getPlugin(), address);
  EXPECT_NE(handleAt(address).get(), nullptr);
  EXPECT_TRUE(first.expired());  // still gone: the handle holds another object
  deleteMe();
}

TEST_P(EntryPointTest, DeleteMeOnAnEmptyHandleAndTwiceDoesNothing) {
  deleteMe();  // before any getPlugin
  const std::uintptr_t address = getPlugin();
  deleteMe();
  deleteMe();
  EXPECT_EQ(handleAt(address).get(), nullptr);
  EXPECT_EQ(handleAt(address).use_count(), 0);
}

TEST_P(EntryPointTest, AHostCopyKeepsTheObjectAlivePastDeleteMe) {
  const std::uintptr_t address = getPlugin();
  PluginHandle copy = handleAt(address);
  const std::weak_ptr<BakkesModPlugin> watch = copy;
  deleteMe();
  EXPECT_EQ(handleAt(address).get(), nullptr);
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(copy.use_count(), 1);
  copy.reset();
  EXPECT_TRUE(watch.expired());
}

// Quillmark's build number is written out rather than taken from the SDK: it
// is the one the game's host expects, whatever the SDK says.
INSTANTIATE_TEST_SUITE_P(Modules, EntryPointTest,
                         ::testing::Values(Module{"Quillmark", QUILLMARK_MODULE_PATH, 95, 0x10,
                                                  "Quillmark/Quillmark.cpp", "Quillmark",
                                                  "Quillmark", QUILLMARK_VERSION},
                                           Module{"MadeWithTheMacroAlone",
                                                  QUILLMARK_ENTRY_MODULE_PATH,
                                                  static_cast<int>(kPluginApiBuild), 0x2A,
                                                  "tests/modules/entry_module.cpp",
                                                  "EntryModulePlugin", "Entry module", "2.7.1.8"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::test

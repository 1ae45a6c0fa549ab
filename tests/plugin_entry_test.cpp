// PLUGINSDK_DEFINE_PLUGIN as a host meets it: a module made with the macro
// alone, loaded from its file, whose descriptor carries what the macro was
// given and whose entry points make one plugin object on first use and drop
// it again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "pluginsdk/plugin.h"
#include "pluginsdk/plugin_descriptor.h"
#include "tests/support/descriptor_bytes.h"
#include "tests/support/opened_module.h"

namespace quillmark::test {
namespace {

using BakkesMod::Plugin::BakkesModPlugin;
using ::testing::ElementsAre;
using PluginHandle = std::shared_ptr<BakkesModPlugin>;

// The module path is supplied to the build as a macro, naming a module made with the plugin macro
// alone.
const std::string kModulePath = QUILLMARK_ENTRY_MODULE_PATH;

class PluginEntryTest : public ::testing::Test {
 protected:
  // Loads the module for every test and looks up its three exports. symbol throws if any is
  // missing, so such a module fails in SetUp.
  void SetUp() override {
    module_.emplace(kModulePath);
    exports = module_->symbolAs<const PluginDescriptor>("exports");
    getPlugin = reinterpret_cast<std::uintptr_t (*)()>(module_->symbol("getPlugin"));
    deleteMe = reinterpret_cast<void (*)()>(module_->symbol("deleteMe"));
  }

  // Once the module is closed the process must not hold it, so anything left keeping it loaded
  // fails here.
  void TearDown() override {
    module_.reset();
    EXPECT_FALSE(OpenedModule::isLoaded(kModulePath));
  }

  // getPlugin returns the address of a shared_ptr held inside the module, not the object itself.
  // The reference is valid only while the module stays loaded.
  PluginHandle& handleAt(std::uintptr_t address) {
    return *reinterpret_cast<PluginHandle*>(address);
  }
  void* symbol(const char* name) const { return module_->symbol(name); }

  const PluginDescriptor* exports = nullptr;
  std::uintptr_t (*getPlugin)() = nullptr;
  void (*deleteMe)() = nullptr;

 private:
  std::optional<OpenedModule> module_;
};

TEST_F(PluginEntryTest, DescriptorCarriesWhatTheMacroWasGiven) {
  // The descriptor is read as 64 little-endian bytes: kPluginApiBuild at 0, four string pointers
  // at 8 to 32, 0x2A at 40, and the getPlugin and deleteMe addresses at 48 and 56.
  unsigned char bytes[64];
  std::memcpy(bytes, exports, sizeof bytes);

  EXPECT_THAT(bytesAt(bytes, 0, 8), ElementsAre(kPluginApiBuild, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_THAT(bytesAt(bytes, 40, 8), ElementsAre(0x2A, 0, 0, 0, 0, 0, 0, 0));
  // Relative to the project, as pluginsdk_add_plugin has the compiler record it.
  EXPECT_STREQ(textAt(bytes, 8), "tests/modules/entry_module.cpp");
  EXPECT_STREQ(textAt(bytes, 16), "EntryModulePlugin");
  EXPECT_STREQ(textAt(bytes, 24), "Entry module");
  EXPECT_STREQ(textAt(bytes, 32), "2.7.1.8");
  EXPECT_EQ(wordAt(bytes, 48), reinterpret_cast<std::uintptr_t>(symbol("getPlugin")));
  EXPECT_EQ(wordAt(bytes, 56), reinterpret_cast<std::uintptr_t>(symbol("deleteMe")));
}

// Repeat calls return the same handle address and the same object, and that handle is its only
// owner.
TEST_F(PluginEntryTest, GetPluginMakesOneObjectOnFirstUse) {
  const std::uintptr_t first = getPlugin();
  const BakkesModPlugin* object = handleAt(first).get();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(getPlugin(), first);
  EXPECT_EQ(handleAt(first).get(), object);
  EXPECT_EQ(handleAt(first).use_count(), 1);
}

// deleteMe before any getPlugin must be harmless. After a release, the handle stays at the same
// address but empty, and a second deleteMe changes nothing. getPlugin then refills that same
// handle with a new object, which the last deleteMe releases before the module unloads.
TEST_F(PluginEntryTest, DeleteMeReleasesTheObjectAndTwiceDoesNothing) {
  deleteMe();  // before any getPlugin
  const std::uintptr_t address = getPlugin();
  const std::weak_ptr<BakkesModPlugin> first = handleAt(address);
  deleteMe();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(handleAt(address).get(), nullptr);
  EXPECT_EQ(handleAt(address).use_count(), 0);
  deleteMe();
  EXPECT_EQ(handleAt(address).get(), nullptr);

  EXPECT_EQ(getPlugin(), address);
  EXPECT_NE(handleAt(address).get(), nullptr);
  deleteMe();
}

// deleteMe empties only the module's own handle. A copy held outside keeps the object alive until
// the copy itself is reset.
TEST_F(PluginEntryTest, AHostCopyKeepsTheObjectAlivePastDeleteMe) {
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

}  // namespace
}  // namespace quillmark::test

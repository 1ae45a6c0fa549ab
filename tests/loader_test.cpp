// Quillmark's module as a host meets it: loaded from its file by the
// platform's own loader, reached only through the names it exports, and
// unloaded again. This program links the SDK but none of the plugin's code;
// the entry points' contract, which every module holds, is
// entry_point_test.cpp's.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/recorded_frame.h"
#include "pluginsdk/game_wrapper.h"
#include "pluginsdk/host/manager.h"
#include "pluginsdk/host/sdk_fault.h"
#include "pluginsdk/host/world.h"
#include "pluginsdk/host/wrapper_audit.h"
#include "pluginsdk/plugin.h"
#include "tests/support/opened_module.h"

namespace quillmark::test {
namespace {

using BakkesMod::Plugin::BakkesModPlugin;
using PluginHandle = std::shared_ptr<BakkesModPlugin>;

const std::string kModulePath = QUILLMARK_MODULE_PATH;

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.reset();
    audit_.emplace(world);
    load();
  }

  void TearDown() override {
    unload();
    EXPECT_FALSE(OpenedModule::isLoaded(kModulePath));
    EXPECT_EQ(audit_->leaked(), 0u);
    world.reset();
  }

  void load() {
    module_.emplace(kModulePath);
    getPlugin = reinterpret_cast<std::uintptr_t (*)()>(module_->symbol("getPlugin"));
    deleteMe = reinterpret_cast<void (*)()>(module_->symbol("deleteMe"));
  }

  // As a host unloads: first the drawables the module registered go, since
  // their code lives in the module.
  void unload() {
    world.drawables().clear();
    if (module_) module_->unload();
    module_.reset();
  }

  PluginHandle& instance() { return *reinterpret_cast<PluginHandle*>(getPlugin()); }

  // Makes the plugin and loads it as a host does. The host keeps no
  // reference of its own to the manager or the game; their deleters note in
  // `events` when each goes, the game's with how many references to the
  // manager were left at that moment.
  void startPlugin() {
    PluginHandle& plugin = instance();
    ASSERT_EQ(plugin.use_count(), 1);
    ASSERT_EQ(plugin->gameHandle, nullptr) << "getPlugin gave an object made earlier";
    auto manager =
        std::shared_ptr<ManagerWrapper>(new ManagerWrapper{"Quillmark"}, [this](ManagerWrapper* m) {
          events.push_back("manager");
          delete m;
        });
    managerWatch_ = manager;
    plugin->managerHandle = std::move(manager);
    plugin->gameHandle = std::shared_ptr<GameWrapper>(new GameWrapper, [this](GameWrapper* g) {
      events.push_back("game, manager refs " + std::to_string(managerWatch_.use_count()));
      delete g;
    });
    plugin->onLoad();
  }

  std::size_t wrappersLeft() const { return audit_->leaked(); }

  pluginsdk::host::World& world = pluginsdk::host::world();
  std::uintptr_t (*getPlugin)() = nullptr;
  void (*deleteMe)() = nullptr;
  std::vector<std::string> events;

 private:
  std::optional<OpenedModule> module_;
  std::weak_ptr<ManagerWrapper> managerWatch_;
  std::optional<pluginsdk::host::WrapperAudit> audit_;  // from SetUp, before the module loads
};

// --- Teardown order ----------------------------------------------------------

struct TeardownCase {
  const char* name;
  bool deleteMeFirst;
  std::vector<std::string> events;
  friend void PrintTo(const TeardownCase& c, std::ostream* os) { *os << c.name; }
};

class TeardownOrderTest : public LoaderTest, public ::testing::WithParamInterface<TeardownCase> {};

// At unload the module releases globalManagerHandle before pluginInstance, so
// the object, going last, leaves its own reference as the manager's only one
// when its game goes. After deleteMe the object has gone before the unload,
// while globalManagerHandle still shared the manager.
TEST_P(TeardownOrderTest, ManagerAndGameGoInTheModulesOrder) {
  startPlugin();
  ASSERT_EQ(world.drawables().size(), 1u);
  instance()->onUnload();
  if (GetParam().deleteMeFirst) deleteMe();
  events.push_back("unload");
  unload();
  EXPECT_EQ(events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    AtUnload, TeardownOrderTest,
    ::testing::Values(
        TeardownCase{"WithoutDeleteMe", false, {"unload", "game, manager refs 1", "manager"}},
        TeardownCase{"AfterDeleteMe", true, {"game, manager refs 2", "unload", "manager"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Load and unload, many times ---------------------------------------------

// Nothing that came from the module may outlive it here, a weak_ptr to the
// plugin included (its control block's code lives in the module), so the
// object's end shows as its game going.
TEST_F(LoaderTest, RepeatedLoadAndUnloadLeavesNothingBehind) {
  constexpr int kCycles = 200;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    if (cycle > 0) load();
    // A module made anew starts with an empty handle, so getPlugin makes the
    // object (and the host gives it a game) in every cycle.
    startPlugin();
    instance()->onUnload();
    if (cycle % 2 == 1) deleteMe();
    unload();

    // The module is gone, and with it every static it had: the object went
    // (and its game with it) and both module-wide references to the manager
    // were released.
    ASSERT_FALSE(OpenedModule::isLoaded(kModulePath));
    ASSERT_EQ(events.size(), 2u);
    ASSERT_THAT(events[0], ::testing::StartsWith("game"));
    ASSERT_EQ(events[1], "manager");
    ASSERT_EQ(wrappersLeft(), 0u);
    events.clear();
  }
}

// --- A fault inside the SDK ---------------------------------------------------

pluginsdk::host::Scene replayViewingAda() {
  constexpr std::uint64_t kAda = 0x100;
  pluginsdk::host::Scene scene;
  scene.inReplay = true;
  scene.camera = pluginsdk::host::Camera{kAda};
  scene.players[kAda] = pluginsdk::host::Player{"Ada", {110, 100, -3, 270, 0.5f, 4.7f, 1.2f}};
  scene.event = pluginsdk::host::ReplayEvent{{pluginsdk::host::Car{kAda}}};
  return scene;
}

// The SDK throws from pluginsdk's code, through the module's draw pass, to
// this program: whichever call fails, the fault arrives intact and the pass
// has released every wrapper it held.
TEST_F(LoaderTest, AnSdkFaultCrossesTheModuleWithEveryWrapperReleased) {
  startPlugin();
  world.scene = replayViewingAda();
  world.clearCalls();
  canvas::FrameRecorder canvas;
  world.draw(canvas);
  const std::uint64_t callsPerPass = world.callCount();
  ASSERT_GT(callsPerPass, 10u);
  ASSERT_FALSE(canvas.ops().empty()) << "the scene draws no panel";
  const pluginsdk::host::WrapperAudit audit(world);

  for (std::uint64_t failing = 1; failing <= callsPerPass; ++failing) {
    SCOPED_TRACE("failing call " + std::to_string(failing));
    world.clearCalls();
    world.failAtCall(failing);
    std::optional<std::uint64_t> faultAt;
    try {
      world.draw(canvas);
    } catch (const pluginsdk::host::SdkFault& fault) {
      faultAt = fault.callNumber();
    }
    EXPECT_EQ(faultAt, failing);
    EXPECT_EQ(audit.leaked(), 0u);
    EXPECT_EQ(audit.outOfOrder(), 0u);
  }
  world.failAtCall(0);
}

}  // namespace
}  // namespace quillmark::test

// The plugin object: what onLoad registers and shares, and how the plugin
// base class shares, moves and releases its two handles.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pluginsdk/game_wrapper.h"
#include "tests/support/replay_fixture.h"

namespace quillmark::test {
namespace {

using BakkesMod::Plugin::BakkesModPlugin;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Clears globalManagerHandle after each test, since onLoad stores the manager there and that
// handle outlives the fixture's plugin.
class OnLoadTest : public PluginTest {
 protected:
  void TearDown() override {
    globalManagerHandle.reset();
    PluginTest::TearDown();
  }
};

// onLoad registers exactly one drawable and makes no other world call. Drawing it over a one-car
// replay gives one reference panel for Ada and leaves no wrapper behind.
TEST_F(OnLoadTest, RegistersOneDrawableThatRunsTheDrawPass) {
  plugin.onLoad();
  ASSERT_EQ(world.drawables().size(), 1u);
  EXPECT_THAT(world.calls(), ElementsAre(Operation::RegisterDrawable));

  world.scene = replayScene(1);
  canvas::FrameRecorder canvas;
  world.draw(canvas);
  EXPECT_THAT(canvas.ops(), ElementsAreArray(referencePanel("Ada", kAdaSettings)));
  EXPECT_EQ(wrappersLeft(), 0u);
}

TEST_F(OnLoadTest, SharesTheManagerIntoTheModuleWideHandle) {
  // onLoad adds exactly one owner to the manager, the module-wide handle.
  const long before = manager.use_count();
  plugin.onLoad();
  EXPECT_EQ(globalManagerHandle, manager);
  EXPECT_EQ(manager.use_count(), before + 1);
}

// The host may call the drawable as soon as it is registered, so onLoad
// shares the manager first: each registration finds that load's manager with
// one owner more than the host and the plugin object gave it.
TEST_F(OnLoadTest, SharesTheManagerBeforeRegisteringTheDrawable) {
  const long first = manager.use_count();
  plugin.onLoad();
  EXPECT_THAT(world.managerOwnersAtRegistrations(), ElementsAre(first + 1));

  // A fresh manager is put into the plugin and watched, so the second load's registration reports
  // that manager's owners. The expectation lists a single entry, from that load.
  auto secondManager = std::make_shared<ManagerWrapper>();
  plugin.managerHandle = secondManager;
  world.watchManager(secondManager);
  const long second = secondManager.use_count();
  plugin.onLoad();
  EXPECT_THAT(world.managerOwnersAtRegistrations(), ElementsAre(second + 1));
}

// A second onLoad registers a second drawable. Reassigning globalManagerHandle drops its hold on
// the first manager, so that manager's count falls by one.
TEST_F(OnLoadTest, ASecondLoadRegistersAgainAndReassignsTheModuleWideHandle) {
  plugin.onLoad();
  auto secondManager = std::make_shared<ManagerWrapper>();
  plugin.managerHandle = secondManager;
  const long firstBefore = manager.use_count();

  plugin.onLoad();
  EXPECT_EQ(world.drawables().size(), 2u);
  EXPECT_EQ(globalManagerHandle, secondManager);
  EXPECT_EQ(manager.use_count(), firstBefore - 1);

  // With two drawables registered, one draw over a one-car scene gives two copies of Ada's panel.
  world.scene = replayScene(1);
  canvas::FrameRecorder canvas;
  world.draw(canvas);
  EXPECT_THAT(canvas.ops(), ElementsAreArray(expectedPanels(2, "Ada", kAdaSettings)));
}

// Without a game handle, onLoad still sets the module-wide manager but makes no world call at all.
TEST_F(OnLoadTest, WithoutAGameItSharesTheManagerAndRegistersNothing) {
  plugin.gameHandle.reset();
  plugin.onLoad();
  EXPECT_EQ(globalManagerHandle, manager);
  EXPECT_TRUE(world.drawables().empty());
  EXPECT_TRUE(world.calls().empty());
}

TEST_F(OnLoadTest, OnUnloadLeavesTheDrawableRegistered) {
  plugin.onLoad();
  // Clearing the record from onLoad leaves only onUnload's calls, and it must make none.
  world.clearCalls();
  plugin.onUnload();
  EXPECT_EQ(world.drawables().size(), 1u);
  EXPECT_TRUE(world.calls().empty());
}

// Handles whose deleters note, in order, which of them went.
class PluginHandlesTest : public ::testing::Test {
 protected:
  // Deleter messages, in the order the handles were released.
  std::vector<std::string> released;

  // Each deleter records "manager <tag>" or "game <tag>" and then deletes. The lambdas capture
  // this, so plugins made here must not outlive the fixture.
  BakkesModPlugin withHandles(const std::string& tag) {
    BakkesModPlugin plugin;
    plugin.managerHandle =
        std::shared_ptr<ManagerWrapper>(new ManagerWrapper{tag}, [this, tag](ManagerWrapper* m) {
          released.push_back("manager " + tag);
          delete m;
        });
    plugin.gameHandle = std::shared_ptr<GameWrapper>(new GameWrapper, [this, tag](GameWrapper* g) {
      released.push_back("game " + tag);
      delete g;
    });
    return plugin;
  }
};

TEST_F(PluginHandlesTest, DefaultConstructedHasBothHandlesEmpty) {
  const BakkesModPlugin plugin;
  EXPECT_EQ(plugin.managerHandle, nullptr);
  EXPECT_EQ(plugin.gameHandle, nullptr);
}

TEST_F(PluginHandlesTest, DestructionReleasesTheGameBeforeTheManager) {
  { const BakkesModPlugin plugin = withHandles("a"); }
  EXPECT_THAT(released, ElementsAre("game a", "manager a"));
}

TEST_F(PluginHandlesTest, CopiesShareBothHandles) {
  BakkesModPlugin original = withHandles("a");
  {
    // A copy adds one owner to each handle and releases nothing when it goes, so both counts
    // return to one.
    const BakkesModPlugin copy(original);
    EXPECT_EQ(copy.managerHandle, original.managerHandle);
    EXPECT_EQ(original.managerHandle.use_count(), 2);
    EXPECT_EQ(original.gameHandle.use_count(), 2);
  }
  EXPECT_EQ(original.gameHandle.use_count(), 1);
  EXPECT_TRUE(released.empty());
}

TEST_F(PluginHandlesTest, CopyAssignmentSharesAndReleasesWhatTheTargetHeld) {
  const BakkesModPlugin source = withHandles("a");
  BakkesModPlugin target = withHandles("b");
  // Copy assignment releases the target's old handles, the manager before the game, and leaves
  // both handles shared with the source.
  target = source;
  EXPECT_THAT(released, ElementsAre("manager b", "game b"));
  EXPECT_EQ(target.gameHandle, source.gameHandle);
  EXPECT_EQ(source.managerHandle.use_count(), 2);
}

TEST_F(PluginHandlesTest, MovingTakesBothHandlesAndEmptiesTheSource) {
  BakkesModPlugin source = withHandles("a");
  // Moving empties the source's handles and leaves the new object as sole owner; nothing is
  // released.
  const BakkesModPlugin moved(std::move(source));
  EXPECT_EQ(source.managerHandle, nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(source.gameHandle, nullptr);
  EXPECT_EQ(moved.managerHandle.use_count(), 1);
  EXPECT_TRUE(released.empty());
}

TEST_F(PluginHandlesTest, MoveAssignmentReleasesWhatTheTargetHeld) {
  BakkesModPlugin source = withHandles("a");
  BakkesModPlugin target = withHandles("b");
  // Move assignment releases b's handles, manager then game. a's handles pass over without gaining
  // an owner.
  target = std::move(source);
  EXPECT_THAT(released, ElementsAre("manager b", "game b"));
  EXPECT_EQ(source.gameHandle, nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(target.managerHandle.use_count(), 1);
}

}  // namespace
}  // namespace quillmark::test

// The draw pass: when it draws, what it draws, what it asks the game, and
// that it lets go of everything on every way out.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "pluginsdk/host/sdk_fault.h"
#include "scene/car_list_changes.h"
#include "tests/support/replay_fixture.h"

namespace quillmark::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using DrawPassTest = PluginTest;

// Outside a replay the pass stops after its first question: IsInReplay is the only call recorded,
// and no wrapper is still held afterwards.
TEST_F(DrawPassTest, OutsideAReplayAsksNothingMoreAndDrawsNothing) {
  world.scene = replayScene(6);
  world.scene.inReplay = false;

  EXPECT_THAT(drawPass(), IsEmpty());
  EXPECT_THAT(callNames(), ElementsAre("GameWrapper::IsInReplay"));
  EXPECT_EQ(wrappersLeft(), 0u);
}

// One broken link of the chain the pass walks: the camera, its view target, the replay event, the
// car list, a car, or the car's player info.
struct AbsentLink {
  const char* what;
  std::function<void(pluginsdk::host::Scene&)> breakScene;
  Operation lastCall;  // the query whose answer ends the pass
  // Gives gtest the case's name for failure output in place of a byte dump.
  friend void PrintTo(const AbsentLink& link, std::ostream* out) { *out << link.what; }
};

class AbsentLinkTest : public PluginTest, public ::testing::WithParamInterface<AbsentLink> {};

// Whichever link is broken, the pass draws nothing, the last recorded call is the query that
// showed the break, and every wrapper it took has been released.
TEST_P(AbsentLinkTest, DrawsNothingAndReleasesEverything) {
  world.scene = replayScene(6);
  GetParam().breakScene(world.scene);

  EXPECT_THAT(drawPass(), IsEmpty());
  // Guards back(), which is undefined on an empty vector.
  ASSERT_FALSE(world.calls().empty());
  EXPECT_EQ(world.calls().back(), GetParam().lastCall);
  EXPECT_EQ(wrappersLeft(), 0u);
}

// The name generator uses each case's `what` as its test name, so each one must be a valid
// identifier and must differ from the others.
INSTANTIATE_TEST_SUITE_P(
    EachLinkOfTheChain, AbsentLinkTest,
    ::testing::Values(
        AbsentLink{"NullCamera", [](auto& s) { s.camera.reset(); }, Operation::IsNull},
        AbsentLink{"ViewTargetNamesNoPlayer", [](auto& s) { s.camera->viewTarget = kNobody; },
                   Operation::IsNull},
        AbsentLink{"ViewTargetZero", [](auto& s) { s.camera->viewTarget = 0; }, Operation::IsNull},
        AbsentLink{"NullReplayEvent", [](auto& s) { s.event.reset(); }, Operation::IsNull},
        AbsentLink{"EmptyCarList", [](auto& s) { s.event->cars.clear(); }, Operation::Count},
        AbsentLink{"AllCarsNull",
                   [](auto& s) {
                     // With every car null, each car fails its check, so the pass walks the whole
                     // list and ends on the Count that ends the loop.
                     for (auto& car : s.event->cars) car.reset();
                   },
                   Operation::Count},
        AbsentLink{"NoCarHasPlayerInfo",
                   [](auto& s) {
                     // The cars exist but have no player info; the pass again ends on the final
                     // Count, not on a car query.
                     for (auto& car : s.event->cars) car->pri = 0;
                   },
                   Operation::Count}),
    [](const auto& info) { return std::string(info.param.what); });

// Four cars, with one null and one without player info, leave two panels; each of them shows Ada,
// the viewed player.
TEST_F(DrawPassTest, NullCarsAndCarsWithoutPlayerInfoAreSkipped) {
  world.scene = replayScene(4);
  world.scene.event->cars[1].reset();
  world.scene.event->cars[3]->pri = kNobody;

  EXPECT_THAT(drawPass(), ElementsAreArray(expectedPanels(2, "Ada", kAdaSettings)));
  EXPECT_EQ(wrappersLeft(), 0u);
}

TEST_F(DrawPassTest, APanelForEveryQualifyingCarShowsTheViewedPlayerEachTime) {
  world.scene = replayScene(6);
  EXPECT_THAT(drawPass(), ElementsAreArray(expectedPanels(6, "Ada", kAdaSettings)));
}

// Five cars, two of which fail a check, leave three qualifying cars. The pass asks the viewed
// player for its car once for each of them, so GetCar is called three times, and nothing is drawn
// because that player has no car.
TEST_F(DrawPassTest, ViewedPlayerWithoutACarDrawsNothingButIsAskedPerQualifyingCar) {
  world.scene = replayScene(5);
  world.scene.players[kAda].hasCar = false;
  world.scene.event->cars[0].reset();   // fails the car check
  world.scene.event->cars[2]->pri = 0;  // fails the player-info check

  EXPECT_THAT(drawPass(), IsEmpty());
  EXPECT_EQ(callsOf(Operation::GetCar), 3u);
  EXPECT_EQ(wrappersLeft(), 0u);
}

// Count is asked twice before the first Get, and then again after the last row to end the loop.
// Each car checks itself, its player info, and the viewed player's car before anything is drawn.
TEST_F(DrawPassTest, OneCarMakesExactlyTheseCallsInThisOrder) {
  world.scene = replayScene(1);

  EXPECT_THAT(drawPass(), ElementsAreArray(referencePanel("Ada", kAdaSettings)));

  std::vector<std::string> expected = {"GameWrapper::IsInReplay",
                                       "GameWrapper::GetCamera",
                                       "ActorWrapper::IsNull",
                                       "BaseCameraWrapper::GetViewTarget",
                                       "PriWrapper::PriWrapper",
                                       "ActorWrapper::IsNull",
                                       "GameWrapper::GetGameEventAsReplay",
                                       "ActorWrapper::IsNull",
                                       "GameEventWrapper::GetCars",
                                       "ArrayWrapper::Count",
                                       "ArrayWrapper::Count",
                                       "ArrayWrapper::Get",
                                       "ActorWrapper::IsNull",
                                       "VehicleWrapper::GetPRI",
                                       "ActorWrapper::IsNull",
                                       "PriWrapper::GetCar",
                                       "ActorWrapper::IsNull",
                                       "CanvasWrapper::SetColor",
                                       "CanvasWrapper::DrawRect",
                                       "CanvasWrapper::SetColor",
                                       "CanvasWrapper::SetPosition",
                                       "PlayerReplicationInfoWrapper::GetPlayerName",
                                       "UnrealStringWrapper::ToString",
                                       "CanvasWrapper::DrawString"};
  // Seven setting rows follow the title, and every row re-reads the camera settings before drawing
  // its text.
  for (int row = 0; row < 7; ++row) {
    expected.insert(expected.end(), {"CanvasWrapper::SetPosition", "PriWrapper::GetCameraSettings",
                                     "CanvasWrapper::DrawString"});
  }
  // A position is set after the last row, then Count is asked again and finds no further index.
  expected.insert(expected.end(), {"CanvasWrapper::SetPosition", "ArrayWrapper::Count"});
  EXPECT_THAT(callNames(), ElementsAreArray(expected));
}

TEST_F(DrawPassTest, SettingsAppearInPanelOrderWithSixDecimals) {
  // The scene takes these values in a different order from the one the panel draws. Distance, the
  // fourth value (270), is drawn second, straight after FOV.
  world.scene = replayScene(1, {90, 5, -3, 270, 0.45f, 4.7f, 1.2f});

  std::vector<std::string> texts;
  // Keeps only the text draws and drops the colour, rectangle and position operations.
  for (const CanvasOp& op : drawPass())
    if (const auto* text = std::get_if<canvas::DrawString>(&op)) texts.push_back(text->text);

  EXPECT_THAT(texts, ElementsAre("Player Settings: Ada", "FOV: 90.000000", "Distance: 270.000000",
                                 "Height: 5.000000", "Angle: -3.000000", "Stiffness: 0.450000",
                                 "Swivel Speed: 4.700000", "Transition Speed: 1.200000"));
}

TEST_F(DrawPassTest, AnEmptyNameKeepsTheLabelsTrailingSpace) {
  world.scene = replayScene(1, kAdaSettings, "");
  const auto ops = drawPass();
  ASSERT_GT(ops.size(), 4u);
  // Operation 4 is the title's DrawString. It comes after SetColor, DrawRect, SetColor and
  // SetPosition.
  EXPECT_EQ(std::get<canvas::DrawString>(ops[4]).text, "Player Settings: ");
}

TEST_F(DrawPassTest, EachRowReadsTheSettingsAgain) {
  world.scene = replayScene(1);
  // The game changes the settings after every read: each row shows the value
  // current when it was drawn.
  struct Bump final : pluginsdk::host::CallObserver {
    pluginsdk::host::Scene* scene;
    void onCall(Operation operation) override {
      // Runs on every GetCameraSettings, so each of the seven reads sees one more bump than the
      // read before it.
      if (operation == Operation::GetCameraSettings) scene->players[kAda].camera.FOV += 1;
    }
  } bump;
  bump.scene = &world.scene;
  world.setObserver(&bump);

  const auto ops = drawPass();
  // Detaches the observer before `bump` goes out of scope.
  world.setObserver(nullptr);
  EXPECT_EQ(callsOf(Operation::GetCameraSettings), 7u);
  // Operation 6 is the FOV row, the first row after the title. It shows the value current at the
  // first of the seven reads, not the value the scene started with.
  EXPECT_EQ(std::get<canvas::DrawString>(ops[6]).text, "FOV: 111.000000");
}

// The list is the game's: it may grow or shrink while the pass walks it.
struct ChangingList {
  const char* what;
  int carsAtStart;
  int carsAfterFirstGet;
  int panels;
  friend void PrintTo(const ChangingList& list, std::ostream* out) { *out << list.what; }
};

class ChangingListTest : public PluginTest, public ::testing::WithParamInterface<ChangingList> {};

// Grows: Count says 2, the first Get swaps in 5 cars, and re-reading Count before each index draws
// all 5. Shrinks: 6 become 2, and the re-read stops the pass after index 1 instead of indexing
// past the end.
TEST_P(ChangingListTest, CountIsAskedBeforeEveryIndex) {
  // Every driver of either list is a player of the scene; the list itself
  // changes just before the first Get.
  const int carsAtStart = GetParam().carsAtStart;
  const int carsAfter = GetParam().carsAfterFirstGet;
  world.scene = replayScene(std::max(carsAtStart, carsAfter));
  // Copies the full list before truncating it, so the change can still hand out the first
  // carsAfter cars.
  const scene::CarList all = world.scene.event->cars;
  world.scene.event->cars.resize(static_cast<std::size_t>(carsAtStart));
  // One change to the list, applied when the first Get is made.
  const scene::CarListChanges changes = {
      {Operation::Get, 1, scene::CarList(all.begin(), all.begin() + carsAfter)}};
  scene::CarListChanger resize(changes);
  world.setObserver(&resize);

  const auto ops = drawPass();
  world.setObserver(nullptr);
  EXPECT_THAT(ops, ElementsAreArray(expectedPanels(GetParam().panels, "Ada", kAdaSettings)));
  EXPECT_EQ(wrappersLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(WhileDrawing, ChangingListTest,
                         ::testing::Values(ChangingList{"Grows", 2, 5, 5},
                                           ChangingList{"Shrinks", 6, 2, 2},
                                           ChangingList{"Empties", 3, 0, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

// A clean pass first counts its calls. Then each call in turn is made to fail, and for every
// failure the test checks four things: the fault reaches the caller, every wrapper has been
// released, the canvas holds a prefix of the full panels, and a following clean pass draws
// everything again.
TEST_F(DrawPassTest, AFaultAtAnyCallReachesTheCallerAndLeavesNothingHeld) {
  world.scene = replayScene(2);
  drawPass();
  const std::uint64_t callsInFullPass = world.callCount();
  const std::vector<CanvasOp> fullPanels = expectedPanels(2, "Ada", kAdaSettings);
  ASSERT_GT(callsInFullPass, 60u);

  for (std::uint64_t failing = 1; failing <= callsInFullPass; ++failing) {
    SCOPED_TRACE("fault at call " + std::to_string(failing));
    canvas::FrameRecorder canvas;
    world.clearCalls();
    world.failAtCall(failing);
    EXPECT_THROW(plugin.renderSettings(CanvasWrapper(canvas)), pluginsdk::host::SdkFault);
    world.failAtCall(0);
    EXPECT_EQ(wrappersLeft(), 0u);
    // What was drawn is the full pass cut off before the failing call.
    const std::vector<CanvasOp> drawn = canvas.ops();
    // Guards std::equal from reading past the end of fullPanels.
    ASSERT_LE(drawn.size(), fullPanels.size());
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), fullPanels.begin()));
    std::size_t drawsMade = 0;
    // The last recorded call is the failing one, and it drew nothing, so only the calls before it
    // are counted.
    for (std::size_t i = 0; i + 1 < world.calls().size(); ++i)
      drawsMade += pluginsdk::host::isDrawOperation(world.calls()[i]) ? 1 : 0;
    EXPECT_EQ(drawn.size(), drawsMade);

    EXPECT_THAT(drawPass(), ElementsAreArray(fullPanels));
  }
}

}  // namespace
}  // namespace quillmark::test

// A replay whose scene changes over time: every frame is drawn from the scene
// as it stands at that frame, never from what an earlier frame showed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "reference/reference_frame.h"
#include "scene/replay_scene.h"
#include "scene/scene_reader.h"
#include "tests/support/replay_fixture.h"

namespace quillmark::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Frame 3: the camera switches to Bo. Frame 5: Bo's car is demolished.
// Frame 6: the camera goes back to Ada, Bo's car gone from the list as each
// pass starts, back once the pass has begun walking it. Frame 8: the replay ends.
constexpr const char* kReplay = R"({
  "camera": { "view_target": "ada" },
  "players": {
    "ada": { "name": "Ada", "camera": { "FOV": 110, "Height": 100, "Angle": -3,
        "Distance": 270, "Stiffness": 0.5, "SwivelSpeed": 4.7, "TransitionSpeed": 1.2 } },
    "bo": { "name": "Bo", "camera": { "FOV": 95, "Height": 80, "Angle": -6,
        "Distance": 230, "Stiffness": 0.3, "SwivelSpeed": 6, "TransitionSpeed": 2 } },
    "cy": { "name": "Cy" } },
  "event": { "cars": [ { "player": "ada" }, { "player": "bo" }, { "player": "cy" } ] },
  "timeline": [
    { "frame": 3, "camera": { "view_target": "bo" } },
    { "frame": 5, "players": { "bo": { "name": "Bo", "car": false, "camera": { "FOV": 95,
        "Height": 80, "Angle": -6, "Distance": 230, "Stiffness": 0.3, "SwivelSpeed": 6,
        "TransitionSpeed": 2 } } } },
    { "frame": 6, "camera": { "view_target": "ada" },
      "event": { "cars": [ { "player": "ada" }, null, { "player": "cy" } ],
        "changes": [ { "before": "ArrayWrapper::Get", "nth": 1,
                       "cars": [ { "player": "ada" }, null, { "player": "cy" }, { "player": "bo" } ] } ] } },
    { "frame": 8, "replay": false } ] })";

constexpr std::uint64_t kFrames = 9;  // one past the last entry, which holds

using ReplayTimelineTest = PluginTest;

TEST_F(ReplayTimelineTest, EveryFrameIsDrawnFromTheSceneAsItStandsThen) {
  const scene::ReplayScene replay = scene::readScene(kReplay, "replay");
  for (std::uint64_t frame = 1; frame <= kFrames; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const scene::SceneAtFrame at = scene::sceneAtFrame(replay, frame);
    EXPECT_THAT(drawPassAt(at),
                ElementsAreArray(reference::expectedFrame(at.scene, at.carChanges)));
    EXPECT_EQ(wrappersLeft(), 0u);
  }
}

// What the frames must be, so that a plugin holding on to an earlier frame's
// view target, car or replay state fails the test above.
TEST_F(ReplayTimelineTest, TheFramesDifferWhereTheSceneChanges) {
  const scene::ReplayScene replay = scene::readScene(kReplay, "replay");
  auto expected = [&](std::uint64_t frame) {
    const scene::SceneAtFrame at = scene::sceneAtFrame(replay, frame);
    return reference::expectedFrame(at.scene, at.carChanges);
  };
  EXPECT_EQ(expected(1), expectedPanels(3, "Ada", kAdaSettings));
  EXPECT_EQ(expected(2), expected(1));
  const ProfileCameraSettings bo{95, 80, -6, 230, 0.3f, 6, 2};
  EXPECT_EQ(expected(3), expectedPanels(3, "Bo", bo));
  EXPECT_THAT(expected(5), IsEmpty());  // the viewed player has no car
  // Two cars with drivers as the pass starts, three once the list grows.
  EXPECT_EQ(expected(6), expectedPanels(3, "Ada", kAdaSettings));
  EXPECT_EQ(expected(7), expected(6));
  EXPECT_THAT(expected(8), IsEmpty());
  EXPECT_THAT(expected(9), IsEmpty());
}

}  // namespace
}  // namespace quillmark::test

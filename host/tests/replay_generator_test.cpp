// The replays the validator generates: what the scene writer makes of them
// reads back as the replay it was, frame by frame, and together they hold
// every kind of change a replay goes through, so `replays` is known to have
// met each.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "host/validate/scene_generator.h"
#include "reference/reference_frame.h"
#include "scene/camera_settings.h"
#include "scene/replay_scene.h"
#include "scene/scene_reader.h"
#include "scene/scene_writer.h"
#include "scene/tests/same_scene.h"

namespace quillmark::host {
namespace {

using pluginsdk::host::Scene;
using scene::ReplayScene;
using scene::SceneAtFrame;

// Checks the replays that generateReplay builds for a seed and an index. The first test writes
// each replay with sceneText, reads it back with readScene and requires the same scene, the same
// expected frame at each frame, and the same text when written again. The second test steps
// through each replay one frame at a time and tests each pair of neighbouring scenes against
// kKinds, the table of changes. Both tests go through replays 0 to kReplays − 1 of a seed.
constexpr std::uint64_t kReplays = 100;

TEST(ReplayGenerator, EveryGeneratedReplayReadsBackExactlyFrameByFrame) {
  // Three seeds of 100 replays each: 300 replays are round-tripped.
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    for (std::uint64_t index = 0; index < kReplays; ++index) {
      const ReplayScene written = generateReplay(seed, index);
      const std::string where = "seed " + std::to_string(seed) + " replay " + std::to_string(index);
      ASSERT_FALSE(written.timeline.empty()) << where;
      // Building the same seed and index a second time must give a timeline of the same length.
      EXPECT_EQ(generateReplay(seed, index).timeline.size(), written.timeline.size()) << where;
      const std::string text = scene::sceneText(written);
      const ReplayScene read = scene::readScene(text, where);
      scene::expectSameScene(written, read, where);
      // The frames run from 1 to one past the replay's last frame, so the frame after the replay
      // ends is compared too.
      for (std::uint64_t frame = 1; frame <= scene::framesOfReplay(written) + 1; ++frame) {
        const SceneAtFrame x = scene::sceneAtFrame(written, frame);
        const SceneAtFrame y = scene::sceneAtFrame(read, frame);
        EXPECT_EQ(reference::expectedFrame(x.scene, x.carChanges),
                  reference::expectedFrame(y.scene, y.carChanges))
            << where << " frame " << frame;
      }
      // Writing the read-back replay must give the first text byte for byte.
      EXPECT_EQ(scene::sceneText(read), text) << where;
      // Stops at the first replay with a failure, so one fault is not reported for every replay
      // after it.
      if (testing::Test::HasFailure()) return;
    }
  }
}

// Compares each field listed in kCameraSettingFields by its 32 bits rather than with ==; bit_cast
// only compiles for a field of exactly four bytes.
bool sameSettings(const ProfileCameraSettings& a, const ProfileCameraSettings& b) {
  for (const scene::CameraSettingField& field : scene::kCameraSettingFields) {
    if (std::bit_cast<std::uint32_t>(a.*field.member) !=
        std::bit_cast<std::uint32_t>(b.*field.member))
      return false;
  }
  return true;
}

// Each kind of change from one frame to the next, as a test of the two.
struct Kind {
  const char* name;
  // Given the scenes of two consecutive frames, says whether this kind of change happened between
  // them.
  bool (*happens)(const Scene& before, const Scene& after);
};

// Needs a camera in both frames, so a camera leaving or returning is not also counted as a switch
// of target.
bool viewTargetChanged(const Scene& before, const Scene& after) {
  return before.camera && after.camera && before.camera->viewTarget != after.camera->viewTarget;
}

const Kind kKinds[] = {
    {"the view target switching to a player with a car",
     [](const Scene& b, const Scene& a) {
       // With no camera, viewed is players.end(), so the test is false.
       const auto viewed = a.camera ? a.players.find(a.camera->viewTarget) : a.players.end();
       return viewTargetChanged(b, a) && viewed != a.players.end() && viewed->second.hasCar;
     }},
    {"the view target switching to a player without a car",
     [](const Scene& b, const Scene& a) {
       const auto viewed = a.camera ? a.players.find(a.camera->viewTarget) : a.players.end();
       return viewTargetChanged(b, a) && viewed != a.players.end() && !viewed->second.hasCar;
     }},
    {"the view target switching to none",
     [](const Scene& b, const Scene& a) {
       // a.camera is only read once viewTargetChanged has returned true, which needs a camera;
       // "none" means the target is no player's handle.
       return viewTargetChanged(b, a) && !a.players.contains(a.camera->viewTarget);
     }},
    {"the camera gone", [](const Scene& b, const Scene& a) { return b.camera && !a.camera; }},
    {"the camera back", [](const Scene& b, const Scene& a) { return !b.camera && a.camera; }},
    {"a car demolished",
     [](const Scene& b, const Scene& a) {
       // Only players present in both frames count, so a player who joins without a car is not
       // taken for a demolition.
       for (const auto& [handle, player] : a.players) {
         if (!player.hasCar && b.players.contains(handle) && b.players.at(handle).hasCar)
           return true;
       }
       return false;
     }},
    {"a car back",
     [](const Scene& b, const Scene& a) {
       for (const auto& [handle, player] : a.players) {
         if (player.hasCar && b.players.contains(handle) && !b.players.at(handle).hasCar)
           return true;
       }
       return false;
     }},
    {"a player joining",
     [](const Scene& b, const Scene& a) { return a.players.size() > b.players.size(); }},
    {"settings changing",
     [](const Scene& b, const Scene& a) {
       for (const auto& [handle, player] : a.players) {
         if (b.players.contains(handle) &&
             !sameSettings(b.players.at(handle).camera, player.camera))
           return true;
       }
       return false;
     }},
    {"the car list growing",
     [](const Scene& b, const Scene& a) {
       // Only counts while an event exists in both frames; an event leaving or coming back is its
       // own kind.
       return b.event && a.event && a.event->cars.size() > b.event->cars.size();
     }},
    {"the car list shrinking",
     [](const Scene& b, const Scene& a) {
       return b.event && a.event && a.event->cars.size() < b.event->cars.size();
     }},
    {"the event gone", [](const Scene& b, const Scene& a) { return b.event && !a.event; }},
    {"the event back", [](const Scene& b, const Scene& a) { return !b.event && a.event; }},
    {"the replay ending", [](const Scene& b, const Scene& a) { return b.inReplay && !a.inReplay; }},
    {"the replay starting",
     [](const Scene& b, const Scene& a) { return !b.inReplay && a.inReplay; }},
};

TEST(ReplayGenerator, TheReplaysOfASeedHoldEveryKindOfChange) {
  std::vector<bool> seen(std::size(kKinds), false);
  for (std::uint64_t index = 0; index < kReplays; ++index) {
    const ReplayScene replay = generateReplay(1, index);
    // Starts at frame 2 so that each frame has a frame before it.
    for (std::uint64_t frame = 2; frame <= scene::framesOfReplay(replay); ++frame) {
      const Scene before = scene::sceneAtFrame(replay, frame - 1).scene;
      const Scene after = scene::sceneAtFrame(replay, frame).scene;
      for (std::size_t k = 0; k < std::size(kKinds); ++k) {
        if (kKinds[k].happens(before, after)) seen[k] = true;
      }
    }
  }
  // Each kind must appear somewhere in seed 1's 100 replays.
  for (std::size_t k = 0; k < std::size(kKinds); ++k) EXPECT_TRUE(seen[k]) << kKinds[k].name;
}

}  // namespace
}  // namespace quillmark::host

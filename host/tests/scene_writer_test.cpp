// The scene writer with the program: what it writes reads back as the scene
// it was given, for every scene the validator generates, awkward values and
// all, and through the file the host writes.

#include "scene/scene_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/input/scene_file.h"
#include "host/validate/scene_generator.h"
#include "reference/reference_frame.h"
#include "scene/camera_settings.h"
#include "scene/default_scene.h"
#include "scene/scene_reader.h"
#include "scene/tests/same_scene.h"

namespace quillmark::host {
namespace {

using pluginsdk::host::Scene;
using scene::defaultScene;
using scene::expectSameScene;
using scene::readScene;
using scene::ReplayScene;
using scene::sceneText;

// What the generated scenes held, so the round trip is known to have met
// each awkward kind of value and not passed for want of one.
struct Seen {
  bool negativeNaN = false, positiveNaN = false, negativeZero = false, subnormal = false,
       infinite = false, notUtf8 = false, nulInName = false, nullCar = false, changes = false,
       noEvent = false, noCamera = false, handleZero = false;
};

void note(const ReplayScene& file, Seen& seen) {
  const Scene& scene = file.scene;
  seen.noEvent |= !scene.event;
  seen.noCamera |= !scene.camera;
  seen.changes |= scene.event && !file.carChanges.empty();
  if (scene.camera) seen.handleZero |= scene.camera->viewTarget == 0;
  if (scene.event) {
    for (const auto& car : scene.event->cars) seen.nullCar |= !car;
  }
  for (const auto& [handle, player] : scene.players) {
    seen.notUtf8 |= player.name.find('\xff') != std::string::npos;
    seen.nulInName |= player.name.find('\0') != std::string::npos;
    for (const scene::CameraSettingField& field : scene::kCameraSettingFields) {
      const float value = player.camera.*field.member;
      seen.negativeNaN |= std::isnan(value) && std::signbit(value);
      seen.positiveNaN |= std::isnan(value) && !std::signbit(value);
      seen.negativeZero |= value == 0.0f && std::signbit(value);
      seen.subnormal |= std::fpclassify(value) == FP_SUBNORMAL;
      seen.infinite |= std::isinf(value);
    }
  }
}

TEST(SceneWriter, EveryGeneratedSceneReadsBackExactly) {
  Seen seen;
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    for (std::uint64_t index = 0; index < 400; ++index) {
      ReplayScene written = generateScene(seed, index);
      written.canvas.width = 1000 + static_cast<int>(index);
      note(written, seen);
      const std::string where = "seed " + std::to_string(seed) + " scene " + std::to_string(index);
      const std::string text = sceneText(written);
      const ReplayScene read = readScene(text, where);
      expectSameScene(written, read, where);
      // The same panels are called for, car-list changes and all.
      EXPECT_EQ(reference::expectedFrame(written.scene, written.carChanges),
                reference::expectedFrame(read.scene, read.carChanges))
          << where;
      // Written again, the scene read back gives the same text.
      EXPECT_EQ(sceneText(read), text) << where;
      if (testing::Test::HasFailure()) return;
    }
  }
  EXPECT_TRUE(seen.negativeNaN && seen.positiveNaN && seen.negativeZero && seen.subnormal &&
              seen.infinite && seen.notUtf8 && seen.nulInName && seen.nullCar && seen.changes &&
              seen.noEvent && seen.noCamera && seen.handleZero);
}

TEST(SceneWriter, WritesAFileWholeAndSaysWhenItCannot) {
  const std::filesystem::path path = QUILLMARK_TEST_SCRATCH_DIR "/written.scene.json";
  std::filesystem::create_directories(path.parent_path());
  writeSceneFile(defaultScene(), path);
  expectSameScene(defaultScene(), readSceneFile(path), "file");
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
    EXPECT_NE(entry.path().filename().string().rfind(".quillmark-", 0), 0u) << entry.path();
  const std::filesystem::path nowhere = QUILLMARK_TEST_SCRATCH_DIR "/no/such/folder/x.json";
  try {
    writeSceneFile(defaultScene(), nowhere);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(std::string(error.what()),
                ::testing::StartsWith(nowhere.string() + ": cannot write"));
  }
}

}  // namespace
}  // namespace quillmark::host

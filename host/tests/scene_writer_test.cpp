// The scene writer: what it writes reads back as the scene it was given,
// for every scene the validator generates, awkward values and all, and
// through the file the host writes.

#include "scene/scene_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <string>

#include "host/session/scene_file.h"
#include "host/validate/scene_generator.h"
#include "reference/reference_frame.h"
#include "scene/default_scene.h"
#include "scene/scene_reader.h"

namespace quillmark::host {
namespace {

using pluginsdk::host::Scene;
using scene::CarList;
using scene::defaultScene;
using scene::kFirstPlayerHandle;
using scene::kNoPlayerHandle;
using scene::readScene;
using scene::ReplayScene;
using scene::sceneText;

// The reader numbers players from 1 in the order of their ids, which the
// writer gives in the order of their handles; a handle naming no player
// reads back as kNoPlayerHandle. This is what each handle of `scene` must
// read back as.
std::map<std::uint64_t, std::uint64_t> renumbering(const Scene& scene) {
  std::map<std::uint64_t, std::uint64_t> handles;
  std::uint64_t next = kFirstPlayerHandle;
  for (const auto& [handle, player] : scene.players) handles[handle] = next++;
  return handles;
}

std::uint64_t readBackAs(const std::map<std::uint64_t, std::uint64_t>& handles,
                         std::uint64_t handle) {
  const auto found = handles.find(handle);
  return found == handles.end() ? kNoPlayerHandle : found->second;
}

void expectSameCars(const CarList& written, const CarList& read,
                    const std::map<std::uint64_t, std::uint64_t>& handles,
                    const std::string& where) {
  ASSERT_EQ(written.size(), read.size()) << where;
  for (std::size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(written[i].has_value(), read[i].has_value()) << where << " car " << i;
    if (written[i]) {
      EXPECT_EQ(readBackAs(handles, written[i]->pri), read[i]->pri) << where;
    }
  }
}

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// Exactly the scene, up to the renumbering of handles: floats by their bits,
// names by their bytes.
void expectSameScene(const ReplayScene& written, const ReplayScene& read,
                     const std::string& where) {
  const Scene& a = written.scene;
  const Scene& b = read.scene;
  const auto handles = renumbering(a);
  EXPECT_EQ(a.inReplay, b.inReplay) << where;
  ASSERT_EQ(a.camera.has_value(), b.camera.has_value()) << where;
  if (a.camera) {
    EXPECT_EQ(readBackAs(handles, a.camera->viewTarget), b.camera->viewTarget) << where;
  }
  ASSERT_EQ(a.players.size(), b.players.size()) << where;
  for (const auto& [handle, player] : a.players) {
    const auto found = b.players.find(readBackAs(handles, handle));
    ASSERT_NE(found, b.players.end()) << where;
    const pluginsdk::host::Player& other = found->second;
    EXPECT_EQ(player.name, other.name) << where;
    EXPECT_EQ(player.hasCar, other.hasCar) << where;
    for (float ProfileCameraSettings::*field :
         {&ProfileCameraSettings::FOV, &ProfileCameraSettings::Height,
          &ProfileCameraSettings::Angle, &ProfileCameraSettings::Distance,
          &ProfileCameraSettings::Stiffness, &ProfileCameraSettings::SwivelSpeed,
          &ProfileCameraSettings::TransitionSpeed}) {
      EXPECT_EQ(bitsOf(player.camera.*field), bitsOf(other.camera.*field)) << where;
    }
  }
  ASSERT_EQ(a.event.has_value(), b.event.has_value()) << where;
  if (a.event) expectSameCars(a.event->cars, b.event->cars, handles, where);
  ASSERT_EQ(a.event ? written.carChanges.size() : 0u, read.carChanges.size()) << where;
  for (std::size_t i = 0; i < read.carChanges.size(); ++i) {
    EXPECT_EQ(written.carChanges[i].before, read.carChanges[i].before) << where;
    EXPECT_EQ(written.carChanges[i].nth, read.carChanges[i].nth) << where;
    expectSameCars(written.carChanges[i].cars, read.carChanges[i].cars, handles, where);
  }
  EXPECT_EQ(written.canvas.width, read.canvas.width) << where;
  EXPECT_EQ(written.canvas.height, read.canvas.height) << where;
}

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
    for (float value :
         {player.camera.FOV, player.camera.Height, player.camera.Angle, player.camera.Distance,
          player.camera.Stiffness, player.camera.SwivelSpeed, player.camera.TransitionSpeed}) {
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

// What the format could not otherwise say: a NaN's payload, and a car list
// that changes before a Get as well as before a Count.
TEST(SceneWriter, NaNPayloadsAndChangesBeforeEitherCallReadBack) {
  ReplayScene written;
  pluginsdk::host::Player player;
  player.camera.FOV = std::bit_cast<float>(0xFFA01234u);  // a signalling NaN with a payload
  player.camera.Height = std::bit_cast<float>(0x00000001u);
  player.name = std::string("\xc3\x28 \0", 4);
  written.scene.players[77] = player;
  written.scene.event = pluginsdk::host::ReplayEvent{{pluginsdk::host::Car{77}, std::nullopt}};
  written.carChanges = {{pluginsdk::host::Operation::Get, 2, {std::nullopt}},
                        {pluginsdk::host::Operation::Count, 3, {}}};
  const ReplayScene read = readScene(sceneText(written), "payload");
  expectSameScene(written, read, "payload");
  EXPECT_EQ(bitsOf(read.scene.players.at(1).camera.FOV), 0xFFA01234u);
}

TEST(SceneWriter, WritesAFileWholeAndSaysWhenItCannot) {
  const std::filesystem::path path = QUILLMARK_TEST_SCRATCH_DIR "/written.scene.json";
  std::filesystem::create_directories(path.parent_path());
  writeSceneFile(defaultScene(), path);
  expectSameScene(defaultScene(), readSceneFile(path), "file");
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
    EXPECT_EQ(entry.path().string().find(path.string() + ".tmp-"), std::string::npos)
        << entry.path();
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

// The scene reader on text of odd shapes: keys given twice, "-0", nesting,
// size. (Files, standard input and memory are tested on the real program.)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/scene_reader.h"
#include "scene/tests/scene_refusal.h"

namespace quillmark::scene {
namespace {

using ::testing::HasSubstr;

using Duplicate = Refusal;

class SceneDuplicateKeys : public ::testing::TestWithParam<Duplicate> {};

TEST_P(SceneDuplicateKeys, AreAnErrorNamingTheKeyPath) { expectRefusal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneDuplicateKeys,
    ::testing::Values(
        Duplicate{"TopLevel", R"({"replay": true, "replay": false})", "replay: duplicate key"},
        Duplicate{"Player", R"({"players": {"ada": {}, "ada": {}}})", "players.ada: duplicate key"},
        Duplicate{"Setting", R"({"players": {"ada": {"camera": {"FOV": 1, "FOV": 2}}}})",
                  "players.ada.camera.FOV: duplicate key"},
        Duplicate{"InArray", R"({"event": {"cars": [{}, {"player": "ada", "player": "bea"}]}})",
                  "event.cars[1].player: duplicate key"},
        Duplicate{"OddKey", R"({"players": {"a\nb": {"name": "x", "name": "y"}}})",
                  "players.\"a\\nb\".name: duplicate key"},
        // The same key in two objects is no duplicate; the reader goes on.
        Duplicate{"SameKeyElsewhere", R"({"players": {"ada": {"car": 1}, "bea": {"car": 1}}})",
                  "players.ada.car: expected a boolean, got a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneNegativeZero, KeepsItsSignWrittenEitherWay) {
  for (const char* written : {"-0", "-0.0", "-0e0", "-0E+3"}) {
    const std::string text = std::string(R"({"players": {"ada": {"camera": {"FOV": )") + written +
                             R"(, "Height": 0}}}, "event": null})";
    const ReplayScene file = readScene(text, "test.json");
    const auto& camera = file.scene.players.at(kFirstPlayerHandle).camera;
    EXPECT_EQ(camera.FOV, 0.0f) << written;
    EXPECT_TRUE(std::signbit(camera.FOV)) << written;
    EXPECT_FALSE(std::signbit(camera.Height)) << written;
  }
}

// Only numbers written "-0" change, whatever strings before them hold.
TEST(SceneNegativeZero, OnlyThatNumberAmongOthersAndStrings) {
  const ReplayScene file = readScene(
      R"({"players": {"-0": {"name": "x\"-0", "camera": {"FOV": 0, "Height": -0, "Angle": -10,
          "Distance": -0.5, "Stiffness": 10}}}, "event": null, "canvas": [100, 200]})",
      "test.json");
  const auto& camera = file.scene.players.at(kFirstPlayerHandle).camera;
  EXPECT_FALSE(std::signbit(camera.FOV));
  EXPECT_TRUE(std::signbit(camera.Height));
  EXPECT_EQ(camera.Angle, -10.0f);
  EXPECT_EQ(camera.Distance, -0.5f);
  EXPECT_EQ(camera.Stiffness, 10.0f);
  EXPECT_EQ(file.canvas.width, 100);
}

// As "-0.0" is, "-0" is not an integer.
TEST(SceneNegativeZero, IsNotAnInteger) {
  EXPECT_THAT(errorOf(R"({"canvas": [-0, 10]})"), HasSubstr("canvas[0]: expected an integer"));
}

TEST(SceneNesting, IsLimitedAndTheLimitNamedWithItsPath) {
  auto nested = [](std::size_t depth) {
    return "{\"players\": {\"ada\": {\"camera\": {\"FOV\": " + std::string(depth - 4, '[') +
           std::string(depth - 4, ']') + "}}}}";
  };
  EXPECT_THAT(errorOf(nested(kMaxSceneDepth)), HasSubstr("FOV: expected a number"));
  EXPECT_EQ(
      errorOf(nested(kMaxSceneDepth + 1)), "test.json: players.ada.camera.FOV" + [] {
        std::string path;
        for (std::size_t i = 0; i < kMaxSceneDepth - 4; ++i) path += "[0]";
        return path;
      }() + ": nested deeper than 64 levels");
}

TEST(SceneSize, TextOverTheLimitIsRefused) {
  const std::string largest = "{}" + std::string(kMaxSceneBytes - 2, ' ');
  EXPECT_EQ(readScene(largest, "test.json").canvas.width, 1920);
  EXPECT_EQ(errorOf(largest + " "), "test.json: larger than the 16 MiB a scene may hold");
}

}  // namespace
}  // namespace quillmark::scene

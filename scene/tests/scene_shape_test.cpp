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

// Each row's text must be refused with exactly its line; a key given twice in one object is named
// by the whole path to it.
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
  // Each spelling of negative zero must give -0.0f with its sign bit set, while Height, written 0
  // beside it, stays positive.
  for (const char* written : {"-0", "-0.0", "-0e0", "-0E+3"}) {
    const std::string text = std::string(R"({"players": {"ada": {"camera": {"FOV": )") + written +
                             R"(, "Height": 0}}}, "event": null})";
    const ReplayScene file = readScene(text, "test.json");
    // The one player, "ada", is looked up at kFirstPlayerHandle.
    const auto& camera = file.scene.players.at(kFirstPlayerHandle).camera;
    EXPECT_EQ(camera.FOV, 0.0f) << written;
    EXPECT_TRUE(std::signbit(camera.FOV)) << written;
    EXPECT_FALSE(std::signbit(camera.Height)) << written;
  }
}

// Only numbers written "-0" change, whatever strings before them hold.
TEST(SceneNegativeZero, OnlyThatNumberAmongOthersAndStrings) {
  // The id "-0" and the name holding "-0 are strings, so neither may turn a number negative; only
  // Height, written -0, becomes negative zero.
  const ReplayScene file = readScene(
      R"({"players": {"-0": {"name": "x\"-0", "camera": {"FOV": 0, "Height": -0, "Angle": -10,
          "Distance": -0.5, "Stiffness": 10}}}, "event": null, "canvas": [100, 200]})",
      "test.json");
  const auto& camera = file.scene.players.at(kFirstPlayerHandle).camera;
  // FOV, written 0, keeps a clear sign bit even though "-0" appears earlier in the text.
  EXPECT_FALSE(std::signbit(camera.FOV));
  EXPECT_TRUE(std::signbit(camera.Height));
  EXPECT_EQ(camera.Angle, -10.0f);
  // Ordinary negative values such as -10 and -0.5 keep their values.
  EXPECT_EQ(camera.Distance, -0.5f);
  EXPECT_EQ(camera.Stiffness, 10.0f);
  EXPECT_EQ(file.canvas.width, 100);
}

// Where a whole number is asked, any number whose value is whole is taken,
// however it is written; anything else is refused naming the number.
using WholeNumber = Refusal;

class SceneWholeNumbers : public ::testing::TestWithParam<WholeNumber> {};

TEST_P(SceneWholeNumbers, AreTakenHoweverWritten) {
  const WholeNumber& each = GetParam();
  // An empty says marks a row that must read without error; any other row must be refused with
  // exactly that line.
  if (std::string(each.says).empty()) {
    EXPECT_EQ(errorOf(each.text), "(read without error)");
  } else {
    expectRefusal(each);
  }
}

// A value counts as whole by what it equals, so 1e3 and 1000.0 pass, while 1.5 and 0.001 are
// refused; negative zero equals 0 and so fails the canvas range but is a valid byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneWholeNumbers,
    ::testing::Values(
        WholeNumber{"Exponent", R"({"canvas": [1e3, 1E+3]})", ""},
        WholeNumber{"Fraction", R"({"canvas": [1000.0, 16384.000]})", ""},
        WholeNumber{"NotWhole", R"({"canvas": [1.5, 10]})",
                    "canvas[0]: expected a whole number, got 1.5"},
        WholeNumber{"Tiny", R"({"timeline": [{"frame": 1e-3}]})",
                    "timeline[0].frame: expected a whole number, got 0.001"},
        WholeNumber{"NotANumber", R"({"canvas": ["10", 10]})",
                    "canvas[0]: expected a whole number, got a string"},
        // "-0" is negative zero as "-0.0" is, and its value is 0.
        WholeNumber{"NegativeZero", R"({"canvas": [-0.0, 10]})",
                    "canvas[0]: must be between 1 and 16384"},
        WholeNumber{"NegativeZeroInteger", R"({"canvas": [-0, 10]})",
                    "canvas[0]: must be between 1 and 16384"},
        WholeNumber{"NegativeZeroByte",
                    R"({"event": null, "players": {"ada": {"name": [-0.0, 65e0]}}})", ""},
        WholeNumber{"NegativeFloat", R"({"timeline": [{"frame": -1e3}]})",
                    "timeline[0].frame: must be at least 1"},
        WholeNumber{"PastTheField", R"({"canvas": [16385.0, 10]})",
                    "canvas[0]: must be between 1 and 16384"},
        WholeNumber{"FramePastTheMost", R"({"timeline": [{"frame": 1.000001e6}]})",
                    "timeline[0].frame: must be at most 1000000"},
        WholeNumber{"Huge", R"({"canvas": [1e300, 10]})", "canvas[0]: must be between 1 and 16384"},
        WholeNumber{"ByteHuge", R"({"players": {"ada": {"name": [1e20]}}})",
                    "players.ada.name[0]: must be between 0 and 255"},
        // The largest std::uint64_t is an nth; 2^64, however written, is past it.
        WholeNumber{
            "NthAtTheMost",
            R"({"event": {"changes": [{"before": "ArrayWrapper::Count", "nth": 18446744073709551615, "cars": []}]}})",
            ""},
        WholeNumber{
            "NthPastTheMost",
            R"({"event": {"changes": [{"before": "ArrayWrapper::Count", "nth": 18446744073709551616, "cars": []}]}})",
            "event.changes[0].nth: must be at most 18446744073709551615"},
        WholeNumber{
            "NthHuge",
            R"({"event": {"changes": [{"before": "ArrayWrapper::Count", "nth": 1e30, "cars": []}]}})",
            "event.changes[0].nth: must be at most 18446744073709551615"}),
    [](const auto& info) { return std::string(info.param.name); });

// Past a double's range a number is not JSON the reader can hold.
TEST(SceneWholeNumbers, PastADoubleAreNotJson) {
  // 1e400 overflows a double, so the JSON parser refuses it at column 17, the number's last
  // character, before any range check on canvas can run.
  EXPECT_EQ(errorOf(R"({"canvas": [1e400, 10]})"),
            "test.json:1:17: not JSON: number overflow parsing '1e400'");
}

TEST(SceneWholeNumbers, HaveTheirValue) {
  // Whole numbers written with exponents or fractions get their exact values: 1e3 and 1000.0 both
  // give 1000, 65.0 and 6.6e1 give the bytes of "AB", 2e0 gives nth 2 and 3e2 gives frame 300.
  const ReplayScene file = readScene(
      R"({"canvas": [1e3, 1000.0], "players": {"ada": {"name": [65.0, 6.6e1]}},
          "event": {"changes": [{"before": "ArrayWrapper::Get", "nth": 2e0, "cars": []}]},
          "timeline": [{"frame": 3e2}]})",
      "test.json");
  EXPECT_EQ(file.canvas.width, 1000);
  EXPECT_EQ(file.canvas.height, 1000);
  EXPECT_EQ(file.scene.players.begin()->second.name, "AB");
  ASSERT_EQ(file.carChanges.size(), 1u);
  EXPECT_EQ(file.carChanges[0].nth, 2u);
  ASSERT_EQ(file.timeline.size(), 1u);
  EXPECT_EQ(file.timeline[0].frame, 300u);
}

TEST(SceneNesting, IsLimitedAndTheLimitNamedWithItsPath) {
  // Four object levels followed by depth - 4 arrays, so the text nests exactly `depth` levels in
  // all.
  auto nested = [](std::size_t depth) {
    return "{\"players\": {\"ada\": {\"camera\": {\"FOV\": " + std::string(depth - 4, '[') +
           std::string(depth - 4, ']') + "}}}}";
  };
  // At the limit the text parses, and the reader fails only because FOV holds an array.
  EXPECT_THAT(errorOf(nested(kMaxSceneDepth)), HasSubstr("FOV: expected a number"));
  EXPECT_EQ(
      errorOf(nested(kMaxSceneDepth + 1)), "test.json: players.ada.camera.FOV" + [] {
        std::string path;
        for (std::size_t i = 0; i < kMaxSceneDepth - 4; ++i) path += "[0]";
        return path;
      }() + ": nested deeper than 64 levels");
}

TEST(SceneSize, TextOverTheLimitIsRefused) {
  // "{}" padded with spaces to exactly kMaxSceneBytes still reads, and an empty object gets a
  // canvas 1920 wide.
  const std::string largest = "{}" + std::string(kMaxSceneBytes - 2, ' ');
  EXPECT_EQ(readScene(largest, "test.json").canvas.width, 1920);
  // A single byte past the limit is refused, and the message gives the limit in MiB.
  EXPECT_EQ(errorOf(largest + " "), "test.json: larger than the 16 MiB a scene may hold");
}

}  // namespace
}  // namespace quillmark::scene

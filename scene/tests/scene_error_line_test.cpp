// What an error line shows of a long key or value: its start, cut at a
// character, and its size, so that every line stays short whatever the
// scene holds.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "scene/scene_reader.h"
#include "scene/strict_json.h"
#include "scene/tests/scene_refusal.h"

namespace quillmark::scene {
namespace {

std::string times(std::size_t count, const std::string& piece) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

struct CutLine {
  const char* name;
  std::function<std::string()> scene;
  std::string says;  // all of the line after "test.json"
  friend void PrintTo(const CutLine& cut, std::ostream* out) { *out << cut.name; }
};

class SceneErrorLines : public ::testing::TestWithParam<CutLine> {};

TEST_P(SceneErrorLines, ShowLongKeysAndValuesCutWithTheirSize) {
  EXPECT_EQ(errorOf(GetParam().scene()), "test.json" + GetParam().says);
}

const std::string k32 = times(32, "k");
const std::string x32 = times(32, "x");

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrorLines,
    ::testing::Values(
        CutLine{"KeyAtTheCutIsWhole", [] { return "{\"" + k32 + "\": 1}"; },
                ": " + k32 + ": unknown key"},
        CutLine{"KeyPastTheCut", [] { return "{\"" + k32 + "k\": 1}"; },
                ": \"" + k32 + "\"...(33 bytes): unknown key"},
        // Two-byte characters: 16 of them fill the 32 bytes shown.
        CutLine{"CutAtACharacter", [] { return "{\"" + times(40, "\u00e9") + "\": 1}"; },
                ": \"" + times(16, "\u00e9") + "\"...(80 bytes): unknown key"},
        // Each control character is shown as \u0001, six bytes: five fit.
        CutLine{"CutCountsTheEscapes", [] { return "{\"" + times(40, "\\u0001") + "\": 1}"; },
                ": \"" + times(5, "\\u0001") + "\"...(40 bytes): unknown key"},
        CutLine{
            "KeyInAPath",
            [] { return R"({"players": {"ada": {"camera": {")" + times(100, "k") + "\": 1}}}}"; },
            ": players.ada.camera.\"" + k32 + "\"...(100 bytes): unknown key"},
        CutLine{"DuplicateKey",
                [] {
                  const std::string key = "\"" + times(100, "k") + "\"";
                  return "{" + key + ": 1, " + key + ": 2}";
                },
                ": \"" + k32 + "\"...(100 bytes): duplicate key"},
        CutLine{
            "TooDeepUnderALongKey",
            [] { return "{\"" + times(100, "k") + "\": " + times(64, "[") + times(64, "]") + "}"; },
            ": \"" + k32 + "\"...(100 bytes)" + times(63, "[0]") +
                ": nested deeper than 64 levels"},
        CutLine{"StringValue",
                [] {
                  return R"({"players": {"ada": {"camera": {"FOV": ")" + times(100, "x") + "\"}}}}";
                },
                ": players.ada.camera.FOV: expected a number, \"Infinity\", \"-Infinity\", "
                "\"NaN\", \"-NaN\" or {\"bits\": \"0xXXXXXXXX\"}, got \"" +
                    x32 + "\"...(100 bytes)"},
        CutLine{"PlayerNamedByACar",
                [] { return R"({"event": {"cars": [{"player": ")" + times(100, "x") + "\"}]}}"; },
                ": event.cars[0].player: names no entry of players: \"" + x32 + "\"...(100 bytes)"},
        // A player id in a path, within the longest an id may be.
        CutLine{"PlayerId",
                [] { return R"({"players": {")" + times(100, "x") + R"(": {"car": 1}}})"; },
                ": players.\"" + x32 + "\"...(100 bytes).car: expected a boolean, got a number"},
        // The parser quotes what it read last: a string never closed, a
        // number too large.
        CutLine{"StringNeverClosed", [] { return "{\"replay\": \"" + times(100, "x"); },
                ":1:113: not JSON: syntax error while parsing value - invalid string: missing "
                "closing quote; last read: '\"" +
                    times(31, "x") + "'...(101 bytes)"},
        CutLine{
            "NumberTooLarge", [] { return "{\"canvas\": [1" + times(100, "0") + "e400]}"; },
            ":1:117: not JSON: number overflow parsing '1" + times(31, "0") + "'...(105 bytes)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The longest line the reader can make: the deepest path, every level a long
// key whose every character is shown escaped, with a size of many digits.
TEST(SceneErrorLines, AreAtMostTheDocumentedLength) {
  std::string scene;
  for (std::size_t level = 0; level < kMaxSceneDepth; ++level) {
    scene += "{\"" + times(20'000, "\\u0001") + "\": ";
  }
  scene += "[]";
  scene += times(kMaxSceneDepth, "}");
  const std::string line = errorOf(scene);
  EXPECT_NE(line.find(": nested deeper than 64 levels"), std::string::npos) << line;
  EXPECT_LE(line.size(), std::string("test.json").size() + kMostErrorBytes);
  EXPECT_GT(line.size(), kMostErrorBytes / 2) << "the case no longer makes a long line";
}

// One key of most of a scene, holding arrays nested as deep as they may go:
// the reader once kept a path per level, each copying the whole key.
TEST(SceneErrorLines, ShowA16MiBKeyCut) {
  const std::string key(kMaxSceneBytes - 400, 'x');
  const std::string scene =
      "{\"" + key + "\": " + times(kMaxSceneDepth - 1, "[") + times(kMaxSceneDepth - 1, "]") + "}";
  EXPECT_EQ(errorOf(scene),
            "test.json: \"" + x32 + "\"...(" + std::to_string(key.size()) + " bytes): unknown key");
}

}  // namespace
}  // namespace quillmark::scene

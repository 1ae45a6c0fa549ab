// Timelines: a scene that changes at given frames, read, refused, stood at
// any frame and written back.

#include <gtest/gtest.h>

#include <string>

#include "scene/replay_scene.h"
#include "scene/scene_reader.h"
#include "scene/scene_writer.h"
#include "scene/tests/same_scene.h"
#include "scene/tests/scene_refusal.h"

namespace quillmark::scene {
namespace {

using pluginsdk::host::Scene;

// The timeline the scene-format documentation shows.
constexpr const char* kExample = R"({
  "camera": { "view_target": "ada" }, "players": { "ada": {}, "bo": {} },
  "event": { "cars": [ { "player": "ada" }, { "player": "bo" } ] },
  "timeline": [
    { "frame": 120, "camera": { "view_target": "bo" } },
    { "frame": 200, "players": { "bo": { "name": "Bo", "car": false } } },
    { "frame": 260, "replay": false } ] })";

// Scans the players for one whose name matches and returns its handle key. Players given as empty
// objects take their key as their name, as the check on bo's name at frame 120 shows.
std::uint64_t handleNamed(const Scene& scene, const std::string& name) {
  for (const auto& [handle, player] : scene.players) {
    if (player.name == name) return handle;
  }
  // No match gives 0. A scene never uses 0 as a player handle, so it cannot be mistaken for a real
  // player, and callers assert against it.
  return 0;
}

// With entries at frames 120, 200 and 260, the replay is expected to last 260 frames, the last
// entry's frame. Each entry's keys hold from its own frame on and stay until a later entry changes
// them.
TEST(Timeline, EachKeyHoldsFromItsFrameOn) {
  const ReplayScene replay = readScene(kExample, "test.json");
  ASSERT_EQ(replay.timeline.size(), 3u);
  EXPECT_EQ(framesOfReplay(replay), 260u);

  const SceneAtFrame first = sceneAtFrame(replay, 1);
  const SceneAtFrame before = sceneAtFrame(replay, 119);
  const SceneAtFrame switched = sceneAtFrame(replay, 120);
  const SceneAtFrame renamed = sceneAtFrame(replay, 200);
  const SceneAtFrame ended = sceneAtFrame(replay, 260);
  const SceneAtFrame after = sceneAtFrame(replay, 100000);

  // Handles are found by name because the reader chooses them; this test relies on no particular
  // values.
  const std::uint64_t ada = handleNamed(first.scene, "ada");
  const std::uint64_t bo = handleNamed(first.scene, "bo");
  ASSERT_NE(ada, 0u);
  ASSERT_NE(bo, 0u);
  EXPECT_EQ(first.scene.camera->viewTarget, ada);
  EXPECT_EQ(before.scene.camera->viewTarget, ada);
  EXPECT_EQ(switched.scene.camera->viewTarget, bo);
  // The entry at 120 changes only the camera, so bo keeps what the base scene gave: a car, and its
  // key as its name.
  EXPECT_TRUE(switched.scene.players.at(bo).hasCar);
  EXPECT_EQ(switched.scene.players.at(bo).name, "bo");
  // A player given replaces that player whole; the others stay.
  EXPECT_EQ(renamed.scene.players.at(bo).name, "Bo");
  EXPECT_FALSE(renamed.scene.players.at(bo).hasCar);
  EXPECT_EQ(renamed.scene.players.at(ada).name, "ada");
  // The camera set at frame 120 carries through the entry at 200, and inReplay stays true until
  // the entry at 260 sets it false.
  EXPECT_EQ(renamed.scene.camera->viewTarget, bo);
  EXPECT_TRUE(renamed.scene.inReplay);
  EXPECT_FALSE(ended.scene.inReplay);
  // Frame 100000 lies well past the last entry and still shows its state. The event, which no
  // entry touches, keeps both of the base scene's cars.
  EXPECT_FALSE(after.scene.inReplay);
  EXPECT_FALSE(after.scene.players.at(bo).hasCar);
  EXPECT_EQ(after.scene.event->cars.size(), 2u);
}

// An empty document gives no timeline and a one-frame replay. Any frame asked for, even 5000,
// answers the base scene, compared here by view target and player count.
TEST(Timeline, NoTimelineIsOneFrameOfTheSceneAsGiven) {
  const ReplayScene replay = readScene("{}", "test.json");
  EXPECT_TRUE(replay.timeline.empty());
  EXPECT_EQ(framesOfReplay(replay), 1u);
  const SceneAtFrame later = sceneAtFrame(replay, 5000);
  EXPECT_EQ(later.scene.camera->viewTarget, replay.scene.camera->viewTarget);
  EXPECT_EQ(later.scene.players.size(), replay.scene.players.size());
}

TEST(Timeline, AddedPlayersHaveOneHandleForTheWholeReplay) {
  // "bea" sorts between "ada" and "cyd", so its handle is 2 from frame 1 on,
  // before the timeline adds it.
  const ReplayScene replay = readScene(R"({
    "camera": { "view_target": "bea" },
    "players": { "ada": {}, "cyd": {} }, "event": { "cars": [ { "player": "cyd" } ] },
    "timeline": [
      { "frame": 3, "players": { "bea": { "name": "Bea" } },
        "camera": { "view_target": "bea" },
        "event": { "cars": [ { "player": "bea" }, { "player": "cyd" } ] } } ] })",
                                       "test.json");
  // At frame 1, ada holds handle 1 and cyd holds 3. Handle 2 is kept free for bea, who is not
  // there yet.
  const SceneAtFrame first = sceneAtFrame(replay, 1);
  EXPECT_EQ(first.scene.players.count(1), 1u);
  EXPECT_EQ(first.scene.players.count(2), 0u);
  EXPECT_EQ(first.scene.players.at(3).name, "cyd");
  // A view target naming a player not there yet names none.
  EXPECT_EQ(first.scene.camera->viewTarget, kNoPlayerHandle);
  // cyd's car points to handle 3, not 2, because 2 stays bea's across the whole replay.
  EXPECT_EQ(first.scene.event->cars[0]->pri, 3u);

  // The entry at frame 3 puts Bea at handle 2, points the camera at her and replaces the car list.
  // Car 0 is Bea's (2) and car 1 is still cyd's (3).
  const SceneAtFrame third = sceneAtFrame(replay, 3);
  EXPECT_EQ(third.scene.players.at(2).name, "Bea");
  EXPECT_EQ(third.scene.camera->viewTarget, 2u);
  ASSERT_EQ(third.scene.event->cars.size(), 2u);
  EXPECT_EQ(third.scene.event->cars[0]->pri, 2u);
  EXPECT_EQ(third.scene.event->cars[1]->pri, 3u);
}

TEST(Timeline, AnEventGivenBringsItsOwnCarListChanges) {
  const ReplayScene replay = readScene(R"({
    "players": { "ada": {} },
    "event": { "cars": [ { "player": "ada" } ],
               "changes": [ { "before": "ArrayWrapper::Count", "nth": 1, "cars": [] } ] },
    "timeline": [
      { "frame": 2, "camera": null },
      { "frame": 4, "event": { "cars": [],
          "changes": [ { "before": "ArrayWrapper::Get", "nth": 2, "cars": [null] } ] } },
      { "frame": 6, "event": { "cars": [ { "player": "ada" } ] } },
      { "frame": 8, "event": null } ] })",
                                       "test.json");
  // "camera": null in an entry removes the camera. It does not leave the camera as it was.
  EXPECT_FALSE(sceneAtFrame(replay, 2).scene.camera);
  // Frame 3 comes before the entry at 4, so the base event's one change, placed before Count,
  // still applies.
  EXPECT_EQ(sceneAtFrame(replay, 3).carChanges.size(), 1u);
  EXPECT_EQ(sceneAtFrame(replay, 3).carChanges[0].before, pluginsdk::host::Operation::Count);
  // Frame 5 follows the entry at 4, whose event replaces both the car list (now empty) and the
  // changes (one, before the second Get).
  const SceneAtFrame fourth = sceneAtFrame(replay, 5);
  ASSERT_EQ(fourth.carChanges.size(), 1u);
  EXPECT_EQ(fourth.carChanges[0].before, pluginsdk::host::Operation::Get);
  EXPECT_EQ(fourth.carChanges[0].nth, 2u);
  EXPECT_TRUE(fourth.scene.event->cars.empty());
  // An event without changes has none, whatever the last one had.
  EXPECT_TRUE(sceneAtFrame(replay, 6).carChanges.empty());
  EXPECT_EQ(sceneAtFrame(replay, 6).scene.event->cars.size(), 1u);
  // "event": null at frame 8 removes the event entirely.
  EXPECT_FALSE(sceneAtFrame(replay, 8).scene.event);
}

// Each Refusal pairs a case name, a document that must be refused and the exact message expected.
// expectRefusal is handed each one.
class TimelineRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(TimelineRefusals, AreOneLineNamingThePath) { expectRefusal(GetParam()); }

// The cases cover frames limited to 1 through 1000000 and frames that must strictly rise, with the
// previous frame named. They also cover keys an entry may not carry (canvas, a nested timeline,
// unknown keys) and bad values nested in players, camera and event, each reported under its
// timeline[i] path. The closing lambda names each test after its case, so a failure shows which
// document it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineRefusals,
    ::testing::Values(
        Refusal{"NotAList", R"({"timeline": {}})", "timeline: expected an array, got an object"},
        Refusal{"EntryNotAnObject", R"({"timeline": [3]})",
                "timeline[0]: expected an object, got a number"},
        Refusal{"FrameMissing", R"({"timeline": [{"frame": 1}, {"replay": false}]})",
                "timeline[1].frame: missing"},
        Refusal{"FrameZero", R"({"timeline": [{"frame": 0}]})",
                "timeline[0].frame: must be at least 1"},
        Refusal{"FrameNegative", R"({"timeline": [{"frame": -4}]})",
                "timeline[0].frame: must be at least 1"},
        Refusal{"FrameNotWhole", R"({"timeline": [{"frame": 1.5}]})",
                "timeline[0].frame: expected a whole number, got 1.5"},
        Refusal{"FrameAString", R"({"timeline": [{"frame": "2"}]})",
                "timeline[0].frame: expected a whole number, got a string"},
        Refusal{"FrameBeyondTheMostFrames", R"({"timeline": [{"frame": 1000001}]})",
                "timeline[0].frame: must be at most 1000000"},
        Refusal{"FrameRepeated", R"({"timeline": [{"frame": 5}, {"frame": 5}]})",
                "timeline[1].frame: must come after the previous entry's frame, 5"},
        Refusal{"FrameOutOfOrder", R"({"timeline": [{"frame": 5}, {"frame": 9}, {"frame": 7}]})",
                "timeline[2].frame: must come after the previous entry's frame, 9"},
        Refusal{"UnknownKey", R"({"timeline": [{"frame": 1, "speed": 2}]})",
                "timeline[0].speed: unknown key"},
        Refusal{"CanvasChanges", R"({"timeline": [{"frame": 1, "canvas": [400, 400]}]})",
                "timeline[0].canvas: cannot change over time"},
        Refusal{"TimelineInAnEntry", R"({"timeline": [{"frame": 1, "timeline": []}]})",
                "timeline[0].timeline: unknown key"},
        Refusal{"PlayersNotAnObject", R"({"timeline": [{"frame": 1, "players": []}]})",
                "timeline[0].players: expected an object, got an array"},
        Refusal{"BadPlayer", R"({"timeline": [{"frame": 1, "players": {"x": {"car": 1}}}]})",
                "timeline[0].players.x.car: expected a boolean, got a number"},
        Refusal{"BadReplay", R"({"timeline": [{"frame": 1, "replay": null}]})",
                "timeline[0].replay: expected a boolean, got null"},
        Refusal{"BadCamera", R"({"timeline": [{"frame": 1, "camera": {"target": "ada"}}]})",
                "timeline[0].camera.target: unknown key"},
        Refusal{"CarNamingNoPlayer",
                R"({"timeline": [{"frame": 1, "event": {"cars": [{"player": "zed"}]}}]})",
                "timeline[0].event.cars[0].player: names no entry of players: \"zed\""},
        // A car may name only a player there is by its frame.
        Refusal{"CarNamingALaterPlayer",
                R"({"timeline": [{"frame": 1, "event": {"cars": [{"player": "zed"}]}},
                                 {"frame": 2, "players": {"zed": {}}}]})",
                "timeline[0].event.cars[0].player: names no entry of players: \"zed\""},
        Refusal{"BadChange",
                R"({"timeline": [{"frame": 1, "event": {"changes": [{"nth": 1, "cars": []}]}}]})",
                "timeline[0].event.changes[0].before: missing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Timeline, WrittenAsReadAndReadBackTheSame) {
  const ReplayScene example = readScene(kExample, "example");
  // The documented example, written out by sceneText and read back, must come out as the same
  // scene.
  expectSameScene(example, readScene(sceneText(example), "example written"), "example");

  // A scene built in code rather than read. Its player handles, 40 and 7, are chosen by the test,
  // not by the reader.
  ReplayScene made;
  made.scene.inReplay = true;
  // The braces follow Player's fields in order: name, camera settings, hasCar.
  made.scene.players[40] = {"Forty", {}, true};
  made.scene.event = pluginsdk::host::ReplayEvent{{pluginsdk::host::Car{40}}};
  // One change, placed before the second Count, whose car list holds a single null car.
  made.carChanges = {{pluginsdk::host::Operation::Count, 2, {std::nullopt}}};
  TimelineEntry adds;
  adds.frame = 3;
  adds.players[7] = {"Seven", {}, false};  // sorts first though added later
  adds.camera = pluginsdk::host::Camera{7};
  // The entry's event carries its own changes, which replace the base ones from frame 3 on, as the
  // event test above shows.
  adds.event = EventChange{pluginsdk::host::ReplayEvent{{pluginsdk::host::Car{7}}},
                           {{pluginsdk::host::Operation::Get, 1, {pluginsdk::host::Car{40}}}}};
  // At frame 9 the camera is an optional holding an empty optional, and the event is an
  // EventChange with no event. Both mean the entry removes the thing, unlike a key left unset, and
  // the two reads below check that this survives writing.
  TimelineEntry ends;
  ends.frame = 9;
  ends.inReplay = false;
  ends.camera = std::optional<pluginsdk::host::Camera>{};
  ends.event = EventChange{};
  made.timeline = {adds, ends};
  const std::string text = sceneText(made);
  const ReplayScene read = readScene(text, "made");
  expectSameScene(made, read, "made");
  ASSERT_EQ(read.timeline.size(), 2u);
  // The outer optional says the entry gives a camera; the empty inner one says that camera is
  // none.
  EXPECT_FALSE(read.timeline[1].camera->has_value());
  EXPECT_FALSE(read.timeline[1].event->event.has_value());
  // Written again, it is the same text.
  EXPECT_EQ(sceneText(read), text);
}

}  // namespace
}  // namespace quillmark::scene

// The real quillmark-host program: traces and pictures, every kind of bad
// input, info, and validate on good and broken modules. (Its approved traces
// are checked by run_host.cmake, in the Windows build too.)

#include "host/tests/support/host_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace quillmark::host::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST(HostRun, TraceFileHoldsEveryFrameAndCallsInTheirPlaces) {
  const std::string trace = std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/three-frames.jsonl";
  const ProgramRun run = runHost({"run", "--frames", "3", "--calls", "--trace", trace});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "");  // a trace file, so nothing on standard output
  const std::vector<std::string> written = lines(readNormalised(trace));
  std::vector<std::string> frames;
  for (const std::string& line : written) {
    if (line.rfind("[\"Frame\"", 0) == 0) frames.push_back(line);
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"[\"Frame\",0]", "[\"Frame\",1]", "[\"Frame\",2]"}));
  // The name query comes right before the string that shows the name.
  const auto name =
      std::find(written.begin(), written.end(), "[\"Call\",\"UnrealStringWrapper::ToString\"]");
  ASSERT_NE(name, written.end());
  EXPECT_EQ(*(name + 1), "[\"DrawString\",\"Player Settings: Ada\",1,1,true,false]");
}

TEST(HostRun, SceneFileChangesWhatIsDrawn) {
  const std::string scene = scratchFile("one-car.json", R"({
    "event": {"cars": [{"player": "zed"}]},
    "camera": {"view_target": "zed"},
    "players": {"zed": {"camera": {"FOV": 90, "SwivelSpeed": "NaN"}}}})");
  const ProgramRun run = runHost({"run", "--scene", scene});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("[\"DrawString\",\"Player Settings: zed\",1,1,true,false]"));
  EXPECT_THAT(run.out, HasSubstr("\"FOV: 90.000000\""));
  EXPECT_THAT(run.out, HasSubstr("\"Swivel Speed: nan\""));
  EXPECT_THAT(run.out, HasSubstr("\"Height: 0.000000\""));
  EXPECT_EQ(lines(run.out).size(), 1u + 20u);  // one panel
}

// A scene file's car-list changes apply in every frame, from the list the
// file starts with.
TEST(HostRun, CarListChangesApplyAfreshInEveryFrame) {
  const std::string cars = R"("cars": [{"player": "ada"}, {"player": "ada"}, {"player": "ada"}])";
  const std::string still = scratchFile("three-cars.json", "{\"event\": {" + cars + "}}");
  const std::string changing =
      scratchFile("three-cars-changing.json",
                  "{\"event\": {" + cars +
                      R"(, "changes": [{"before": "ArrayWrapper::Get", "nth": 2, "cars": []}]}})");
  const auto panels = [](const std::string& trace) {
    std::size_t count = 0;
    for (const std::string& line : lines(trace)) count += line.rfind("[\"DrawRect\"", 0) == 0;
    return count;
  };
  const ProgramRun all = runHost({"run", "--scene", still, "--frames", "2", "--trace", "-"});
  ASSERT_EQ(all.exitStatus, 0) << all.err;
  EXPECT_EQ(panels(all.out), 6u);
  // Before the second Get the list empties: one panel a frame, in each frame.
  const ProgramRun shrunk = runHost({"run", "--scene", changing, "--frames", "2", "--trace", "-"});
  ASSERT_EQ(shrunk.exitStatus, 0) << shrunk.err;
  EXPECT_EQ(panels(shrunk.out), 2u);
}

struct BadScene {
  const char* file;
  const char* text;
  const char* where;  // key path or line:column the message must name
};

class HostRunBadScene : public ::testing::TestWithParam<BadScene> {};

TEST_P(HostRunBadScene, ExitsTwoNamingFileAndPlace) {
  const BadScene& bad = GetParam();
  const std::string path = scratchFile(bad.file, bad.text);
  const ProgramRun run = runHost({"run", "--scene", path});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_THAT(run.err, HasSubstr(path + bad.where)) << run.err;
  EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostRunBadScene,
    ::testing::Values(
        BadScene{"empty.json", "", ":1:1: not JSON"},
        BadScene{"truncated.json", "{\n  \"replay\": tru", ":2:16: not JSON"},
        BadScene{"trailing.json", "{}\n}", ":2:1: not JSON"},
        BadScene{"number-overflow.json", "{\n \"canvas\": [1e400, 1]}",
                 ":2:17: not JSON: number overflow parsing '1e400'"},
        BadScene{"odd-key.json", R"({"players": {"a\nb": {"nick": 1}}})",
                 ": players.\"a\\nb\".nick: unknown key"},
        BadScene{"top-array.json", "[]", ": (top level): expected an object"},
        BadScene{"unknown-top.json", R"({"replays": true})", ": replays: unknown key"},
        BadScene{"replay-type.json", R"({"replay": 1})", ": replay: expected a boolean"},
        BadScene{"camera-type.json", R"({"camera": []})", ": camera: expected an object or null"},
        BadScene{"camera-key.json", R"({"camera": {"target": "ada"}})",
                 ": camera.target: unknown key"},
        BadScene{"view-target-type.json", R"({"camera": {"view_target": 3}})",
                 ": camera.view_target: expected a player id or null"},
        BadScene{"event-type.json", R"({"event": true})", ": event: expected an object or null"},
        BadScene{"cars-type.json", R"({"event": {"cars": {}}})", ": event.cars: expected an array"},
        BadScene{"car-type.json", R"({"event": {"cars": [null, 7]}})",
                 ": event.cars[1]: expected an object or null"},
        BadScene{"car-key.json", R"({"event": {"cars": [{"driver": "ada"}]}})",
                 ": event.cars[0].driver: unknown key"},
        BadScene{"car-nobody.json", R"({"event": {"cars": [{"player": "zed"}]}})",
                 ": event.cars[0].player: names no entry of players"},
        BadScene{"default-cars-nobody.json", R"({"players": {"zed": {}}})",
                 ": event (from the default scene).cars[0].player: names no entry of players"},
        BadScene{"players-type.json", R"({"players": []})", ": players: expected an object"},
        BadScene{"player-type.json", R"({"players": {"ada": 1}})",
                 ": players.ada: expected an object"},
        BadScene{"player-key.json", R"({"players": {"ada": {"nick": "A"}}})",
                 ": players.ada.nick: unknown key"},
        BadScene{"name-type.json", R"({"players": {"ada": {"name": 5}}})",
                 ": players.ada.name: expected a string"},
        BadScene{"car-flag-type.json", R"({"players": {"ada": {"car": "yes"}}})",
                 ": players.ada.car: expected a boolean"},
        BadScene{"setting-key.json", R"({"players": {"ada": {"camera": {"fov": 1}}}})",
                 ": players.ada.camera.fov: unknown key"},
        BadScene{"setting-type.json", R"({"players": {"ada": {"camera": {"FOV": true}}}})",
                 ": players.ada.camera.FOV: expected a number"},
        BadScene{"setting-word.json", R"({"players": {"ada": {"camera": {"FOV": "wide"}}}})",
                 ": players.ada.camera.FOV: expected a number"},
        BadScene{"setting-range.json", R"({"players": {"ada": {"camera": {"FOV": 1e39}}}})",
                 ": players.ada.camera.FOV: number out of the range of a float"},
        BadScene{"setting-halfway.json",
                 R"({"players": {"ada": {"camera": {"FOV": 3.4028235677973366e38}}}})",
                 ": players.ada.camera.FOV: number out of the range of a float"},
        BadScene{"setting-bits.json",
                 R"({"players": {"ada": {"camera": {"FOV": {"bits": "0x7fa0"}}}}})",
                 ": players.ada.camera.FOV.bits: expected \"0x\" and 8 hex digits"},
        BadScene{"setting-bits-key.json",
                 R"({"players": {"ada": {"camera": {"FOV": {"value": 1}}}}})",
                 ": players.ada.camera.FOV.value: unknown key"},
        BadScene{"name-byte.json", R"({"players": {"ada": {"name": [65, 256]}}})",
                 ": players.ada.name[1]: must be between 0 and 255"},
        BadScene{"name-byte-type.json", R"({"players": {"ada": {"name": [65, "B"]}}})",
                 ": players.ada.name[1]: expected an integer"},
        BadScene{"changes-type.json", R"({"event": {"cars": [], "changes": {}}})",
                 ": event.changes: expected an array"},
        BadScene{"change-key.json",
                 R"({"event": {"changes": [{"before": "ArrayWrapper::Count", "nth": 1,
                     "cars": [], "after": 1}]}})",
                 ": event.changes[0].after: unknown key"},
        BadScene{"change-missing.json",
                 R"({"event": {"changes": [{"before": "ArrayWrapper::Count", "cars": []}]}})",
                 ": event.changes[0].nth: missing"},
        BadScene{"change-before.json",
                 R"({"event": {"changes": [{"before": "Count", "nth": 1, "cars": []}]}})",
                 ": event.changes[0].before: expected \"ArrayWrapper::Count\" or "
                 "\"ArrayWrapper::Get\""},
        BadScene{"change-nth.json",
                 R"({"event": {"changes": [{"before": "ArrayWrapper::Get", "nth": 0,
                     "cars": []}]}})",
                 ": event.changes[0].nth: must be at least 1"},
        BadScene{"change-car.json",
                 R"({"event": {"changes": [{"before": "ArrayWrapper::Get", "nth": 1,
                     "cars": [{"player": "zed"}]}]}})",
                 ": event.changes[0].cars[0].player: names no entry of players"},
        BadScene{"canvas-type.json", R"({"canvas": [1920]})", ": canvas: expected an array"},
        BadScene{"canvas-size.json", R"({"canvas": [1920, 0]})", ": canvas[1]: must be between"},
        BadScene{"canvas-fraction.json", R"({"canvas": [19.5, 10]})",
                 ": canvas[0]: expected an integer"}),
    [](const auto& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

struct BadPath {
  const char* name;
  std::string path;
  const char* says;
};

class HostBadPlugin : public ::testing::TestWithParam<BadPath> {};

TEST_P(HostBadPlugin, RunExitsTwoNamingTheModule) {
  const BadPath& bad = GetParam();
  const ProgramRun run = runHost({"run", "--plugin", bad.path});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_THAT(run.err, HasSubstr(bad.path + ": " + bad.says)) << run.err;
  EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostBadPlugin,
    ::testing::Values(
        BadPath{"Missing", QUILLMARK_TEST_SCRATCH_DIR "/no-such.so", "no such plugin module"},
        BadPath{"Directory", QUILLMARK_TEST_SCRATCH_DIR, "is a directory"},
        BadPath{"NotAModule", QUILLMARK_HOST_TESTS_DIR "/CMakeLists.txt", "not a loadable module"},
        BadPath{"NoExports", QUILLMARK_BROKEN_NO_EXPORTS, "module has no `exports` descriptor"},
        BadPath{"WrongApiBuild", QUILLMARK_BROKEN_WRONG_API_BUILD,
                "module is for plugin API build 94, this host speaks build 95"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostRun, MissingSceneFileAndBadArgumentsExitTwo) {
  const std::string missing = QUILLMARK_TEST_SCRATCH_DIR "/absent.json";
  const ProgramRun noScene = runHost({"run", "--scene", missing});
  EXPECT_EQ(noScene.exitStatus, 2);
  EXPECT_THAT(noScene.err, HasSubstr(missing + ": no such scene file"));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"run", "--frames", "x"},
        {"run", "--frames", "0"},
        {"run", "--bogus"},
        {"run", "--scene"},
        {"validate", "--time-limit", "0"},
        {"validate", "--time-limit", "4294967297"},
        {"validate", "--check", "everything"},
        {"launch"},
        {}}) {
    EXPECT_EQ(runHost(arguments).exitStatus, 2);
  }
}

TEST(HostInfo, PrintsTheDescriptorAsOneObject) {
  const ProgramRun run = runHost({"info"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_EQ(lines(run.out).size(), 1u);
  const nlohmann::json info = nlohmann::json::parse(run.out);
  EXPECT_EQ(info["apiBuild"], 95);
  EXPECT_EQ(info["pluginClass"], "Quillmark");
  EXPECT_EQ(info["displayName"], "Quillmark");
  EXPECT_EQ(info["typeFlags"], 16);
  EXPECT_THAT(info["sourceFileName"].get<std::string>(), EndsWith("Quillmark.cpp"));
  EXPECT_THAT(info["versionText"].get<std::string>(), ::testing::MatchesRegex("[0-9.]+"));
  EXPECT_EQ(info.size(), 6u);
}

TEST(HostValidate, PassesOnOurModule) {
  const ProgramRun run = runHost({"validate", "--seed", "7"});
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::vector<std::string> printed = lines(run.out);
  ASSERT_EQ(printed.size(), 7u) << run.out;
  for (std::size_t i = 0; i < 6; ++i) EXPECT_THAT(printed[i], EndsWith(": passed"));
  EXPECT_EQ(printed[5], "quillmark-panel: passed");
  EXPECT_EQ(printed.back(), "6 passed, 0 failed");
}

// Another plugin, drawing something else entirely, passes every check that
// holds for every plugin; the check of Quillmark's panel is skipped, and
// says so, in text and JSON alike.
TEST(HostValidate, AnotherPluginPassesTheFairChecksAndSkipsQuillmarksPanel) {
  const ProgramRun run =
      runHost({"validate", "--seed", "5", "--plugin", QUILLMARK_BROKEN_OTHER_PLUGIN});
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "descriptor: passed\n"
            "create-delete: passed\n"
            "load-unload: passed\n"
            "faults: passed\n"
            "scenes: passed\n"
            "quillmark-panel: skipped: applies to pluginClass \"Quillmark\" only\n"
            "5 passed, 0 failed, 1 skipped\n");

  const ProgramRun json =
      runHost({"validate", "--json", "--seed", "5", "--plugin", QUILLMARK_BROKEN_OTHER_PLUGIN});
  EXPECT_EQ(json.exitStatus, 0) << json.out << json.err;
  const nlohmann::json report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["passed"], 5);
  EXPECT_EQ(report["failed"], 0);
  EXPECT_EQ(report["skipped"], 1);
  EXPECT_EQ(report["checks"][5]["name"], "quillmark-panel");
  EXPECT_EQ(report["checks"][5]["result"], "skipped");
  EXPECT_FALSE(report["checks"][5].contains("reproduce"));
}

// --skip leaves checks out; each name must be a check's.
TEST(HostValidate, SkipLeavesChecksOut) {
  const ProgramRun run = runHost(
      {"validate", "--skip", "scenes", "--skip", "quillmark-panel", "--skip", "create-delete"});
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "descriptor: passed\nload-unload: passed\nfaults: passed\n3 passed, 0 failed\n");

  // A failing check left out no longer fails the run.
  const ProgramRun leaking = runHost({"validate", "--plugin", QUILLMARK_BROKEN_LEAKS_WRAPPER,
                                      "--skip", "create-delete", "--skip", "scenes"});
  EXPECT_EQ(leaking.exitStatus, 0) << leaking.out;
  EXPECT_EQ(lines(leaking.out).back(), "3 passed, 0 failed, 1 skipped");

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"validate", "--skip", "everything"},
        {"validate", "--skip", "scenes", "--skip", "Scenes"},
        {"validate", "--skip"},
        {"validate", "--check", "faults", "--skip", "faults"}}) {
    const ProgramRun refused = runHost(arguments);
    EXPECT_EQ(refused.exitStatus, 2) << arguments.back();
    EXPECT_THAT(refused.err, HasSubstr("quillmark-host validate: --skip")) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
}

// The help names every check and the modules it applies to.
TEST(HostValidate, HelpListsEveryCheckAndWhomItAppliesTo) {
  const ProgramRun run = runHost({"validate", "--help"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_THAT(run.out, HasSubstr("--skip NAME"));
  for (const char* check : {"descriptor", "create-delete", "load-unload", "faults", "scenes"}) {
    EXPECT_THAT(run.out,
                ::testing::ContainsRegex(std::string("\n  ") + check + " +every module\n"));
  }
  EXPECT_THAT(run.out,
              ::testing::ContainsRegex("\n  quillmark-panel +pluginClass \"Quillmark\" only\n"));
}

TEST(HostValidate, JsonReportsTheSame) {
  const ProgramRun run =
      runHost({"validate", "--json", "--plugin", QUILLMARK_BROKEN_LEAKS_WRAPPER});
  EXPECT_EQ(run.exitStatus, 1);
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["checks"].size(), 6u);
  EXPECT_EQ(
      report["passed"].get<int>() + report["failed"].get<int>() + report["skipped"].get<int>(), 6);
  EXPECT_GE(report["failed"].get<int>(), 1);
  EXPECT_EQ(report["checks"][1]["name"], "create-delete");
  EXPECT_EQ(report["checks"][1]["result"], "failed");
  EXPECT_THAT(report["checks"][1]["reproduce"].get<std::string>(),
              HasSubstr("--check create-delete"));
}

// How a Windows child runs its one check and reports back; here it is also
// the way to run checks under a debugger.
TEST(HostValidate, InProcessRunsTheCheckHereAndReportsTheSame) {
  const ProgramRun passing = runHost({"validate", "--in-process", "--check", "faults"});
  EXPECT_EQ(passing.exitStatus, 0) << passing.out << passing.err;
  EXPECT_EQ(passing.out, "faults: passed\n1 passed, 0 failed\n");

  const ProgramRun failing = runHost({"validate", "--in-process", "--json", "--check",
                                      "create-delete", "--plugin", QUILLMARK_BROKEN_LEAKS_WRAPPER});
  EXPECT_EQ(failing.exitStatus, 1);
  const nlohmann::json report = nlohmann::json::parse(failing.out);
  ASSERT_EQ(report["checks"].size(), 1u);
  EXPECT_EQ(report["checks"][0]["result"], "failed");
  EXPECT_EQ(report["checks"][0]["message"],
            "after create/delete cycle 1: 1 wrapper(s) still alive");
}

TEST(HostValidate, ReproduceLineQuotesTheProgramOnlyWhenItNeedsIt) {
  const std::vector<std::string> arguments = {"validate", "--check", "descriptor", "--plugin",
                                              QUILLMARK_BROKEN_WRONG_API_BUILD};
  const ProgramRun plain = runHost(arguments);
  EXPECT_THAT(plain.out, HasSubstr("  reproduce: " QUILLMARK_HOST_PROGRAM " validate --plugin '"));

  const std::filesystem::path folder = QUILLMARK_TEST_SCRATCH_DIR "/a folder's name";
  std::filesystem::create_directories(folder);
  const std::filesystem::path program = folder / "quillmark-host";
  std::filesystem::remove(program);
  std::filesystem::create_symlink(QUILLMARK_HOST_PROGRAM, program);
  const ProgramRun spaced = runHostAs(program.string(), arguments);
  EXPECT_EQ(spaced.exitStatus, 1);
  EXPECT_THAT(spaced.out, HasSubstr("  reproduce: '" QUILLMARK_TEST_SCRATCH_DIR
                                    "/a folder'\\''s name/quillmark-host' validate --plugin '"));
}

// What a module prints goes to standard error, so the report on standard
// output stays whole: lines of the report alone, or one JSON object.
TEST(HostValidate, AModulesOwnOutputStaysOutOfTheReport) {
  const ProgramRun lined = runHost({"validate", "--plugin", QUILLMARK_BROKEN_CHATTY});
  EXPECT_EQ(lined.exitStatus, 1);
  for (const std::string& line : lines(lined.out)) {
    EXPECT_THAT(line, ::testing::MatchesRegex("([a-z-]+: (passed|failed|skipped).*)|"
                                              "(  reproduce: .*)|"
                                              "([0-9] passed, [0-9] failed(, [0-9] skipped)?)"));
  }
  EXPECT_THAT(lined.err, HasSubstr("chatty: printf while drawing"));
  EXPECT_THAT(lined.err, HasSubstr("chatty: cout while drawing"));

  const ProgramRun json =
      runHost({"validate", "--json", "--in-process", "--plugin", QUILLMARK_BROKEN_CHATTY});
  EXPECT_EQ(json.exitStatus, 1);
  EXPECT_TRUE(nlohmann::json::accept(json.out)) << json.out;
  EXPECT_THAT(json.err, HasSubstr("chatty: cout while drawing"));
}

// On a terminal (here, one that `script` makes), validate names each check
// while it runs and rubs the name out before printing the result.
TEST(HostValidate, ShowsProgressOnATerminalOnly) {
  const std::string command =
      "script -qec \"'" QUILLMARK_HOST_PROGRAM "' validate --check scenes\" /dev/null </dev/null";
  std::string screen;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    screen.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << screen;
  const std::string shown = "\r[1/1] scenes...";
  const std::string rubbedOut = "\r" + std::string(shown.size() - 1, ' ') + "\r";
  EXPECT_THAT(screen, HasSubstr(shown + rubbedOut + "scenes: passed"));

  const ProgramRun piped = runHost({"validate", "--check", "scenes"});
  EXPECT_EQ(piped.err, "");  // not a terminal: no progress
}

// A failing generated scene is written where the report says: the scene
// file, which `run` reads and which shows the failure again there, and the
// expected and drawn frames as pictures.
TEST(HostValidate, AFailingSceneIsWrittenWhereTheReportSaysAndRunShowsIt) {
  const std::filesystem::path folder = QUILLMARK_TEST_SCRATCH_DIR "/failures";
  std::filesystem::remove_all(folder);
  const ProgramRun run = runHost({"validate", "--json", "--seed", "2", "--plugin",
                                  QUILLMARK_BROKEN_WRONG_PANEL, "--artifacts", folder.string()});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(report["checks"][i]["result"], "passed") << i;
  const nlohmann::json& panel = report["checks"][5];
  ASSERT_EQ(panel["result"], "failed") << run.out;
  EXPECT_THAT(panel["message"].get<std::string>(), ::testing::StartsWith("generated scene "));
  const std::string scene = panel["scene"].get<std::string>();
  EXPECT_EQ(std::filesystem::path(scene).parent_path(), folder);
  EXPECT_THAT(scene,
              ::testing::MatchesRegex(".*/quillmark-panel-seed-2-scene-[0-9]+\\.scene\\.json"));
  ASSERT_EQ(panel["pictures"].size(), 2u);
  for (const nlohmann::json& picture : panel["pictures"]) {
    EXPECT_EQ(readNormalised(picture.get<std::string>()).substr(1, 3), "PNG") << picture;
  }
  EXPECT_EQ(panel["drawScene"], std::string(QUILLMARK_HOST_PROGRAM) + " run --plugin '" +
                                    QUILLMARK_BROKEN_WRONG_PANEL + "' --scene '" + scene +
                                    "' --png '" + scene.substr(0, scene.size() - 11) + ".run.png'");
  // Over the written scene Quillmark draws the panels the scene calls for
  // and the broken module does not: the failure, shown again by `run`.
  const ProgramRun ours = runHost({"run", "--scene", scene});
  const ProgramRun theirs =
      runHost({"run", "--plugin", QUILLMARK_BROKEN_WRONG_PANEL, "--scene", scene});
  ASSERT_EQ(ours.exitStatus, 0) << ours.err;
  ASSERT_EQ(theirs.exitStatus, 0) << theirs.err;
  EXPECT_NE(ours.out, theirs.out);

  // In text, the lines under the failure name the same files.
  const ProgramRun text =
      runHost({"validate", "--check", "quillmark-panel", "--seed", "2", "--plugin",
               QUILLMARK_BROKEN_WRONG_PANEL, "--artifacts", folder.string()});
  EXPECT_THAT(text.out,
              HasSubstr("\n  draw the scene: " + panel["drawScene"].get<std::string>() +
                        "\n  written: " + scene + ", " + panel["pictures"][0].get<std::string>() +
                        ", " + panel["pictures"][1].get<std::string>() + "\n"));
}

// Two draws of the same scene differ: the scene as written draws two
// different frames through `run` as well.
TEST(HostValidate, ASceneThatDrawsDifferentlyTwiceDoesSoThroughRun) {
  const std::filesystem::path folder = QUILLMARK_TEST_SCRATCH_DIR "/failures-twice";
  std::filesystem::remove_all(folder);
  const ProgramRun run =
      runHost({"validate", "--json", "--check", "scenes", "--plugin",
               QUILLMARK_BROKEN_DRAWS_DIFFERENTLY, "--artifacts", folder.string()});
  EXPECT_EQ(run.exitStatus, 1);
  const nlohmann::json check = nlohmann::json::parse(run.out)["checks"][0];
  ASSERT_TRUE(check.contains("scene")) << run.out;
  const ProgramRun again =
      runHost({"run", "--plugin", QUILLMARK_BROKEN_DRAWS_DIFFERENTLY, "--scene",
               check["scene"].get<std::string>(), "--frames", "2", "--trace", "-"});
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_THAT(again.out, HasSubstr("\"frame 1\""));
  EXPECT_THAT(again.out, HasSubstr("\"frame 2\""));
}

struct BrokenModule {
  const char* name;
  const char* path;
  const char* line;  // the report line it must print for the check that catches it
  std::vector<std::string> extra;
};

class HostValidateBroken : public ::testing::TestWithParam<BrokenModule> {};

TEST_P(HostValidateBroken, FailsNamingTheCheckAndHowToReproduce) {
  const BrokenModule& broken = GetParam();
  // Failing scenes go to the scratch folder, not the system's.
  std::vector<std::string> arguments = {"validate",
                                        "--seed",
                                        "3",
                                        "--plugin",
                                        broken.path,
                                        "--artifacts",
                                        QUILLMARK_TEST_SCRATCH_DIR "/broken-failures"};
  arguments.insert(arguments.end(), broken.extra.begin(), broken.extra.end());
  const ProgramRun run = runHost(arguments);
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_THAT("\n" + run.out, HasSubstr("\n" + std::string(broken.line))) << run.out;
  EXPECT_THAT(run.out, HasSubstr("  reproduce: "));
  EXPECT_THAT(run.out, HasSubstr(std::string("--plugin '") + broken.path + "' --seed 3 --check"));
  EXPECT_THAT(lines(run.out).back(),
              ::testing::MatchesRegex("[0-9] passed, [1-9] failed(, [0-9] skipped)?"));
  EXPECT_THAT(lines(run.out).back(), Not(HasSubstr(" 0 failed")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostValidateBroken,
    ::testing::Values(
        BrokenModule{"LeaksWrapper",
                     QUILLMARK_BROKEN_LEAKS_WRAPPER,
                     "create-delete: failed: after create/delete cycle 1: 1 wrapper(s) still alive",
                     {}},
        BrokenModule{"SwallowsFault",
                     QUILLMARK_BROKEN_SWALLOWS_FAULT,
                     "faults: failed: fault at call 1 (GameWrapper::IsInReplay): the fault did "
                     "not reach the host",
                     {}},
        BrokenModule{"CrashesInDraw",
                     QUILLMARK_BROKEN_CRASHES_IN_DRAW,
                     "create-delete: crashed: the child process died of signal",
                     {}},
        BrokenModule{"HangsInDraw",
                     QUILLMARK_BROKEN_HANGS_IN_DRAW,
                     "scenes: timed out: no result within 1 s",
                     {"--check", "scenes", "--time-limit", "1"}},
        BrokenModule{"ExitsInDraw",
                     QUILLMARK_BROKEN_EXITS_IN_DRAW,
                     "create-delete: failed: the child process exited with status 0 before the "
                     "check finished",
                     {}},
        BrokenModule{"NeverUnloads",
                     QUILLMARK_BROKEN_NEVER_UNLOADS,
                     "load-unload: failed: after load/unload cycle 1: the module is still loaded "
                     "after it was closed: an STB_GNU_UNIQUE symbol (built without "
                     "-fno-gnu-unique), a thread still running, or a reference still held",
                     {}},
        BrokenModule{"LeaksWrapperInScenes",
                     QUILLMARK_BROKEN_LEAKS_WRAPPER,
                     "scenes: failed: generated scene 0 of seed 3: 1 wrapper(s) left alive",
                     {}},
        BrokenModule{"DrawsDifferently",
                     QUILLMARK_BROKEN_DRAWS_DIFFERENTLY,
                     "scenes: failed: generated scene 0 of seed 3: the second draw differs from "
                     "the first: canvas call 1 is DrawString(\"frame 2\", 1, 1, false, false), "
                     "expected DrawString(\"frame 1\", 1, 1, false, false)",
                     {}},
        BrokenModule{"WrongApiBuild",
                     QUILLMARK_BROKEN_WRONG_API_BUILD,
                     "descriptor: failed: apiBuild is 94, this host speaks 95",
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::host::test

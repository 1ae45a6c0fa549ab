// What a scene may hold: each limit of scene_reader.h read at the limit and
// refused one past it, the refusal naming where.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "scene/scene_reader.h"
#include "scene/tests/scene_refusal.h"

namespace quillmark::scene {
namespace {

// `count` copies of `item`, comma-separated; `item` may hold "#", replaced
// by the copy's number, zero-padded to four digits so that the numbers sort.
std::string repeated(std::size_t count, const std::string& item) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    std::string each = item;
    if (const std::size_t at = each.find('#'); at != std::string::npos) {
      std::string number = std::to_string(i);
      each.replace(at, 1, std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number);
    }
    list += (i > 0 ? "," : "") + each;
  }
  return list;
}

struct Limit {
  const char* name;
  std::size_t most;
  std::function<std::string(std::size_t)> scene;  // a scene holding N of it
  std::string readAtMost;  // what reading the scene at the limit says ("" when read)
  std::string saysPast;    // what one past it says, after "test.json: "
  friend void PrintTo(const Limit& limit, std::ostream* out) { *out << limit.name; }
};

class SceneLimits : public ::testing::TestWithParam<Limit> {};

TEST_P(SceneLimits, HoldAtTheLimitAndAreRefusedPastIt) {
  const Limit& limit = GetParam();
  const std::string atMost = errorOf(limit.scene(limit.most));
  EXPECT_EQ(atMost,
            limit.readAtMost.empty() ? "(read without error)" : "test.json: " + limit.readAtMost);
  EXPECT_EQ(errorOf(limit.scene(limit.most + 1)), "test.json: " + limit.saysPast);
}

const std::string kLongest = std::to_string(kMostNameBytes);

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLimits,
    ::testing::Values(
        Limit{"Cars", kMostCars,
              [](std::size_t n) { return R"({"event": {"cars": [)" + repeated(n, "null") + "]}}"; },
              "", "event.cars: more than " + std::to_string(kMostCars) + " cars"},
        Limit{"CarListChanges", kMostCarListChanges,
              [](std::size_t n) {
                return R"({"event": {"changes": [)" +
                       repeated(n, R"({"before": "ArrayWrapper::Count", "nth": 1, "cars": []})") +
                       "]}}";
              },
              "", "event.changes: more than " + std::to_string(kMostCarListChanges) + " changes"},
        // "ada" sorts first, so the id past the limit is the last p####.
        Limit{"Players", kMostPlayers,
              [](std::size_t n) {
                return R"({"event": null, "players": {"ada": {}, )" +
                       repeated(n - 1, R"("p#": {})") + "}}";
              },
              "",
              "players.p" + std::to_string(kMostPlayers - 1) + ": more than " +
                  std::to_string(kMostPlayers) + " players"},
        // Players a timeline adds count with the scene's own.
        Limit{
            "PlayersOverTime", kMostPlayers,
            [](std::size_t n) {
              return R"({"event": null, "players": {"ada": {}}, "timeline": [{"frame": 2, "players": {)" +
                     repeated(n - 1, R"("p#": {})") + "}}]}";
            },
            "",
            "timeline[0].players.p" + std::to_string(kMostPlayers - 1) + ": more than " +
                std::to_string(kMostPlayers) + " players"},
        Limit{"NameBytes", kMostNameBytes,
              [](std::size_t n) {
                return R"({"event": null, "players": {"ada": {"name": ")" + std::string(n, 'x') +
                       R"("}}})";
              },
              "", "players.ada.name: a name longer than " + kLongest + " bytes"},
        Limit{"NameByteValues", kMostNameBytes,
              [](std::size_t n) {
                return R"({"event": null, "players": {"ada": {"name": [)" + repeated(n, "255") +
                       "]}}}";
              },
              "", "players.ada.name: more than " + kLongest + " bytes"},
        // Not named by the id, which could be most of the scene.
        Limit{"IdBytes", kMostNameBytes,
              [](std::size_t n) {
                return R"({"event": null, "players": {"ada": {}, ")" + std::string(n, 'x') +
                       R"(": {}}})";
              },
              "", "players: an id longer than " + kLongest + " bytes"},
        Limit{"TimelineEntries", kMostTimelineEntries,
              [](std::size_t n) {
                std::string entries;
                for (std::size_t i = 1; i <= n; ++i) {
                  entries += (i > 1 ? ", {\"frame\": " : "{\"frame\": ") + std::to_string(i) + "}";
                }
                return R"({"timeline": [)" + entries + "]}";
              },
              "", "timeline: more than " + std::to_string(kMostTimelineEntries) + " entries"},
        // Counted as the text is parsed, before anything means anything: the
        // object, the array and n - 2 numbers.
        Limit{"Values", kMostSceneValues,
              [](std::size_t n) { return R"({"x": [)" + repeated(n - 2, "0") + "]}"; },
              "x: unknown key",
              "x[" + std::to_string(kMostSceneValues - 2) + "]: more than " +
                  std::to_string(kMostSceneValues) + " values"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::scene

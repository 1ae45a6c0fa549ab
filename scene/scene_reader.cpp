#include "scene/scene_reader.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "scene/camera_settings.h"
#include "scene/default_scene_text.h"
#include "scene/strict_json.h"

namespace quillmark::scene {

namespace {

using nlohmann::json;
using pluginsdk::host::Scene;

// Reads one parsed document, naming every problem by its key path.
class Reader {
 public:
  explicit Reader(std::string_view name) : name_(name) {}

  [[noreturn]] void fail(const std::string& path, const std::string& what) const {
    throw SceneError(name_ + ": " + (path.empty() ? "(top level)" : path) + ": " + what);
  }

  void expect(const json& value, bool ok, const std::string& path, const char* wanted) const {
    if (!ok) fail(path, std::string("expected ") + wanted + ", got " + jsonTypeName(value));
  }

  void onlyKeys(const json& object, const std::string& path,
                std::initializer_list<std::string_view> keys) const {
    onlyKeysWhere(object, path, [&](const std::string& key) {
      return std::find(keys.begin(), keys.end(), key) != keys.end();
    });
  }

  template <typename IsKnown>
  void onlyKeysWhere(const json& object, const std::string& path, const IsKnown& isKnown) const {
    for (const auto& [key, value] : object.items()) {
      if (!isKnown(key)) fail(keyPath(path, key), "unknown key");
    }
  }

  // Refuses more than `most` of what `path` holds.
  void atMost(std::size_t count, std::size_t most, const std::string& path,
              const char* what) const {
    if (count > most) fail(path, "more than " + std::to_string(most) + " " + what);
  }

  // A whole number from `least` to `most`, written any way JSON writes
  // one: 1000, 1e3 and 1000.0 are the same number, and a generator that
  // writes every number as a float must not be refused for it. -0.0 is 0.
  // Outside the range, the refusal is `tooSmall` or `tooLarge`.
  std::uint64_t whole(const json& value, const std::string& path, std::uint64_t least,
                      std::uint64_t most, const std::string& tooSmall,
                      const std::string& tooLarge) const {
    expect(value, value.is_number(), path, "a whole number");
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number < least) fail(path, tooSmall);
      if (number > most) fail(path, tooLarge);
      return number;
    }
    if (value.is_number_integer()) fail(path, tooSmall);  // negative
    const double number = value.get<double>();
    if (std::trunc(number) != number) {
      fail(path, "expected a whole number, got " + value.dump());
    }
    if (number < 0 && number != 0) fail(path, tooSmall);
    // 2^64 is the first double past every std::uint64_t.
    if (number >= 0x1p64) fail(path, tooLarge);
    return whole(json(static_cast<std::uint64_t>(number)), path, least, most, tooSmall, tooLarge);
  }

  float setting(const json& value, const std::string& path) const {
    // JSON has no infinities or NaN, so they are written as these strings.
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      if (text == "Infinity") return std::numeric_limits<float>::infinity();
      if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
      if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
      if (text == "-NaN") return -std::numeric_limits<float>::quiet_NaN();
      fail(path,
           "expected a number, \"Infinity\", \"-Infinity\", \"NaN\", \"-NaN\" or "
           "{\"bits\": \"0xXXXXXXXX\"}, got " +
               quotedText(text));
    }
    // Any float at all, signalling NaNs and NaN payloads included, by its bits.
    if (value.is_object()) {
      onlyKeys(value, path, {"bits"});
      const std::string bitsPath = keyPath(path, "bits");
      if (!value.contains("bits")) fail(bitsPath, "missing");
      const json& bits = value["bits"];
      expect(bits, bits.is_string(), bitsPath, "a string \"0xXXXXXXXX\"");
      return floatFromBits(bits.get<std::string>(), bitsPath);
    }
    expect(value, value.is_number(), path, "a number");
    const double number = value.get<double>();
    // Numbers that round to FLT_MAX are in range (3.4028235e38 among them);
    // from halfway to the next power of two on, a float would be infinite.
    constexpr double kFirstOutOfRange = 0x1.ffffffp127;
    if (std::fabs(number) >= kFirstOutOfRange) fail(path, "number out of the range of a float");
    return static_cast<float>(number);
  }

  float floatFromBits(const std::string& text, const std::string& path) const {
    const bool wellFormed =
        text.size() == 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        std::all_of(text.begin() + 2, text.end(),
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!wellFormed) fail(path, "expected \"0x\" and 8 hex digits, got " + quotedText(text));
    const auto bits = static_cast<std::uint32_t>(std::stoul(text.substr(2), nullptr, 16));
    return std::bit_cast<float>(bits);
  }

  // A name is text, or its bytes as numbers 0-255 for one that is not UTF-8
  // (JSON text cannot hold such bytes).
  std::string name(const json& value, const std::string& path) const {
    if (value.is_string()) return value.get<std::string>();
    expect(value, value.is_array(), path, "a string or an array of byte values");
    atMost(value.size(), kMostNameBytes, path, "bytes");
    std::string bytes;
    bytes.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      const json& byte = value[i];
      const std::string bytePath = path + "[" + std::to_string(i) + "]";
      const std::uint64_t number =
          whole(byte, bytePath, 0, 255, "must be between 0 and 255", "must be between 0 and 255");
      bytes.push_back(static_cast<char>(static_cast<unsigned char>(number)));
    }
    return bytes;
  }

  pluginsdk::host::Player player(const json& value, const std::string& id,
                                 const std::string& path) const {
    expect(value, value.is_object(), path, "an object");
    onlyKeys(value, path, {"name", "car", "camera"});
    pluginsdk::host::Player result;
    // Left out, the name is the id.
    const std::string namePath = value.contains("name") ? keyPath(path, "name") : path;
    result.name = value.contains("name") ? name(value["name"], namePath) : id;
    if (result.name.size() > kMostNameBytes) {
      fail(namePath, "a name longer than " + std::to_string(kMostNameBytes) + " bytes");
    }
    if (value.contains("car")) {
      const json& car = value["car"];
      expect(car, car.is_boolean(), keyPath(path, "car"), "a boolean");
      result.hasCar = car.get<bool>();
    }
    if (value.contains("camera")) {
      const std::string cameraPath = keyPath(path, "camera");
      const json& camera = value["camera"];
      expect(camera, camera.is_object(), cameraPath, "an object");
      onlyKeysWhere(camera, cameraPath, [](const std::string& key) {
        return std::any_of(std::begin(kCameraSettingFields), std::end(kCameraSettingFields),
                           [&](const CameraSettingField& field) { return field.key == key; });
      });
      for (const CameraSettingField& each : kCameraSettingFields) {
        const std::string key(each.key);
        if (camera.contains(key)) {
          result.camera.*each.member = setting(camera[key], keyPath(cameraPath, key));
        }
      }
    }
    return result;
  }

  // A car list: each car null, or an object whose `player` names an entry of
  // players (null or left out: no player info).
  template <typename HandleOf>
  CarList carList(const json& cars, const std::string& path, const HandleOf& handleOf) const {
    expect(cars, cars.is_array(), path, "an array");
    atMost(cars.size(), kMostCars, path, "cars");
    CarList made;
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const std::string carPath = path + "[" + std::to_string(i) + "]";
      const json& car = cars[i];
      if (car.is_null()) {
        made.emplace_back(std::nullopt);
        continue;
      }
      expect(car, car.is_object(), carPath, "an object or null");
      onlyKeys(car, carPath, {"player"});
      pluginsdk::host::Car each;
      each.pri = car.contains("player") ? handleOf(car["player"], carPath + ".player", true)
                                        : kNoPlayerHandle;
      made.emplace_back(each);
    }
    return made;
  }

  // [{"before": "ArrayWrapper::Count" or "ArrayWrapper::Get", "nth": N,
  //   "cars": [...]}]: just before the plugin's Nth call of that operation in
  // a pass, the event's car list becomes `cars`.
  template <typename HandleOf>
  CarListChanges carListChanges(const json& changes, const std::string& path,
                                const HandleOf& handleOf) const {
    using pluginsdk::host::Operation;
    expect(changes, changes.is_array(), path, "an array");
    atMost(changes.size(), kMostCarListChanges, path, "changes");
    CarListChanges made;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const std::string changePath = path + "[" + std::to_string(i) + "]";
      const json& change = changes[i];
      expect(change, change.is_object(), changePath, "an object");
      onlyKeys(change, changePath, {"before", "nth", "cars"});
      for (const char* key : {"before", "nth", "cars"}) {
        if (!change.contains(key)) fail(keyPath(changePath, key), "missing");
      }
      CarListChange each;
      const json& before = change["before"];
      const std::string beforePath = keyPath(changePath, "before");
      const std::string count(pluginsdk::host::operationName(Operation::Count));
      const std::string get(pluginsdk::host::operationName(Operation::Get));
      const bool named = before.is_string() &&
                         (before.get<std::string>() == count || before.get<std::string>() == get);
      if (!named) fail(beforePath, "expected " + quotedText(count) + " or " + quotedText(get));
      each.before = before.get<std::string>() == count ? Operation::Count : Operation::Get;
      const json& nth = change["nth"];
      const std::string nthPath = keyPath(changePath, "nth");
      constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
      each.nth = whole(nth, nthPath, 1, kMost, "must be at least 1",
                       "must be at most " + std::to_string(kMost));
      each.cars = carList(change["cars"], keyPath(changePath, "cars"), handleOf);
      made.push_back(std::move(each));
    }
    return made;
  }

  // Reads `document` over `base`: keys the document has replace the base's.
  ReplayScene read(const json& document, const json& base) const {
    expect(document, document.is_object(), "", "an object");
    onlyKeys(document, "", {"replay", "camera", "event", "players", "canvas", "timeline"});
    auto pick = [&](const char* key) -> const json& {
      return document.contains(key) ? document[key] : base[key];
    };
    // A key the file leaves out is the default's; an error in what it refers
    // to must still say where the reference came from.
    auto where = [&](const char* key, const std::string& path) {
      return document.contains(key) ? path : path + " (from the default scene)";
    };

    ReplayScene result;
    Scene& scene = result.scene;

    const json& replay = pick("replay");
    expect(replay, replay.is_boolean(), "replay", "a boolean");
    scene.inReplay = replay.get<bool>();

    const json& players = pick("players");
    expect(players, players.is_object(), "players", "an object");
    const json* timeline = document.contains("timeline") ? &document["timeline"] : nullptr;
    if (timeline) checkTimelinePlayers(*timeline);

    // Handles are numbered over every id the file names, in sorted order,
    // so that a player a timeline adds has one handle for the whole replay.
    std::map<std::string, std::uint64_t> handles;
    auto number = [&](const json& object, const std::string& path) {
      for (const auto& [id, value] : object.items()) {
        // Not named by the id itself, which could be most of the scene.
        if (id.size() > kMostNameBytes) {
          fail(path, "an id longer than " + std::to_string(kMostNameBytes) + " bytes");
        }
        handles[id];
        if (handles.size() > kMostPlayers) {
          fail(keyPath(path, id), "more than " + std::to_string(kMostPlayers) + " players");
        }
      }
    };
    number(players, "players");
    if (timeline) {
      for (std::size_t i = 0; i < timeline->size(); ++i) {
        const json& entry = (*timeline)[i];
        if (entry.contains("players")) {
          number(entry["players"], keyPath("timeline[" + std::to_string(i) + "]", "players"));
        }
      }
    }
    std::uint64_t next = kFirstPlayerHandle;
    for (auto& [id, handle] : handles) handle = next++;

    // The ids a car or view target may name: the players there are so far.
    std::map<std::string, std::uint64_t> present;
    auto addPlayers = [&](const json& object, const std::string& path,
                          std::map<std::uint64_t, pluginsdk::host::Player>& into) {
      for (const auto& [id, value] : object.items()) {
        const std::uint64_t handle = handles.at(id);
        into[handle] = player(value, id, keyPath(path, id));
        present[id] = handle;
      }
    };
    auto handleOf = [&](const json& reference, const std::string& path,
                        bool mustName) -> std::uint64_t {
      if (reference.is_null()) return kNoPlayerHandle;
      expect(reference, reference.is_string(), path, "a player id or null");
      const auto found = present.find(reference.get<std::string>());
      if (found != present.end()) return found->second;
      if (mustName) {
        fail(path, "names no entry of players: " + quotedText(reference.get<std::string>()));
      }
      return kNoPlayerHandle;
    };
    addPlayers(players, "players", scene.players);

    const json& camera = pick("camera");
    scene.camera = this->camera(camera, where("camera", "camera"), handleOf);

    EventChange event = this->event(pick("event"), where("event", "event"), handleOf);
    scene.event = std::move(event.event);
    result.carChanges = std::move(event.carChanges);

    // The default scene leaves the canvas to CanvasSize's own default.
    if (document.contains("canvas") || base.contains("canvas")) {
      const json& canvas = pick("canvas");
      expect(canvas, canvas.is_array() && canvas.size() == 2, "canvas",
             "an array of two numbers [width, height]");
      for (std::size_t i = 0; i < 2; ++i) {
        const std::string path = "canvas[" + std::to_string(i) + "]";
        const json& size = canvas[i];
        const std::uint64_t pixels = whole(size, path, 1, 16384, "must be between 1 and 16384",
                                           "must be between 1 and 16384");
        (i == 0 ? result.canvas.width : result.canvas.height) = static_cast<int>(pixels);
      }
    }

    if (timeline) {
      std::uint64_t previous = 0;
      for (std::size_t i = 0; i < timeline->size(); ++i) {
        const json& entry = (*timeline)[i];
        const std::string path = "timeline[" + std::to_string(i) + "]";
        TimelineEntry made;
        made.frame = frame(entry, path, previous);
        previous = made.frame;
        if (entry.contains("replay")) {
          const json& replayed = entry["replay"];
          expect(replayed, replayed.is_boolean(), keyPath(path, "replay"), "a boolean");
          made.inReplay = replayed.get<bool>();
        }
        // The entry's own players are there for its own cars and camera.
        if (entry.contains("players"))
          addPlayers(entry["players"], keyPath(path, "players"), made.players);
        if (entry.contains("camera")) {
          made.camera = this->camera(entry["camera"], keyPath(path, "camera"), handleOf);
        }
        if (entry.contains("event")) {
          made.event = this->event(entry["event"], keyPath(path, "event"), handleOf);
        }
        result.timeline.push_back(std::move(made));
      }
    }
    return result;
  }

  // `camera`: null, or an object whose view_target names a player (one
  // naming none is a view target whose player is null).
  template <typename HandleOf>
  std::optional<pluginsdk::host::Camera> camera(const json& camera, const std::string& path,
                                                const HandleOf& handleOf) const {
    if (camera.is_null()) return std::nullopt;
    expect(camera, camera.is_object(), path, "an object or null");
    onlyKeys(camera, path, {"view_target"});
    pluginsdk::host::Camera made;
    made.viewTarget = camera.contains("view_target")
                          ? handleOf(camera["view_target"], path + ".view_target", false)
                          : kNoPlayerHandle;
    return made;
  }

  // `event`: null, or an object of its cars and how they change in a pass.
  template <typename HandleOf>
  EventChange event(const json& event, const std::string& path, const HandleOf& handleOf) const {
    EventChange made;
    if (event.is_null()) return made;
    expect(event, event.is_object(), path, "an object or null");
    onlyKeys(event, path, {"cars", "changes"});
    made.event.emplace();
    if (event.contains("cars")) made.event->cars = carList(event["cars"], path + ".cars", handleOf);
    if (event.contains("changes")) {
      made.carChanges = carListChanges(event["changes"], path + ".changes", handleOf);
    }
    return made;
  }

  // What handles are numbered over must be known before any entry is read:
  // the timeline's shape down to each entry's players object.
  void checkTimelinePlayers(const json& timeline) const {
    expect(timeline, timeline.is_array(), "timeline", "an array");
    atMost(timeline.size(), kMostTimelineEntries, "timeline", "entries");
    for (std::size_t i = 0; i < timeline.size(); ++i) {
      const json& entry = timeline[i];
      const std::string path = "timeline[" + std::to_string(i) + "]";
      expect(entry, entry.is_object(), path, "an object");
      // What is drawn on cannot change between frames of one replay.
      if (entry.contains("canvas")) fail(keyPath(path, "canvas"), "cannot change over time");
      onlyKeys(entry, path, {"frame", "replay", "camera", "event", "players"});
      if (entry.contains("players")) {
        const json& players = entry["players"];
        expect(players, players.is_object(), keyPath(path, "players"), "an object");
      }
    }
  }

  // An entry's frame: a whole number from 1 to kMostFrames, after the
  // previous entry's.
  std::uint64_t frame(const json& entry, const std::string& entryPath,
                      std::uint64_t previous) const {
    const std::string path = keyPath(entryPath, "frame");
    if (!entry.contains("frame")) fail(path, "missing");
    const json& frame = entry["frame"];
    const std::string tooLarge = "must be at most " + std::to_string(kMostFrames);
    const std::uint64_t number = whole(frame, path, 1, kMostFrames, "must be at least 1", tooLarge);
    if (number <= previous) {
      fail(path, "must come after the previous entry's frame, " + std::to_string(previous));
    }
    return number;
  }

 private:
  std::string name_;
};

}  // namespace

ReplayScene readScene(std::string_view text, std::string_view name) {
  // Whatever runs out of memory, the documents are freed (see JsonDocument)
  // before the error is made, so there is room to make it.
  try {
    if (text.size() > kMaxSceneBytes) {
      throw SceneError(std::string(name) + ": larger than the " +
                       std::to_string(kMaxSceneBytes >> 20) + " MiB a scene may hold");
    }
    constexpr JsonLimits kLimits{kMaxSceneDepth, kMostSceneValues};
    static const JsonDocument base =
        readStrictJson(defaultSceneText(), "the default scene", kLimits);
    const JsonDocument document = readStrictJson(text, name, kLimits);
    return Reader(name).read(document.root, base.root);
  } catch (const JsonError& error) {
    throw SceneError(error.what());
  } catch (const std::bad_alloc&) {
    throw SceneError(std::string(name) + ": out of memory reading the scene");
  }
}

}  // namespace quillmark::scene

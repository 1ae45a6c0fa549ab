#include "host/validate/scene_generator.h"

#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "scene/camera_settings.h"
#include "scene/scene_reader.h"

namespace quillmark::host {

namespace {

using Random = std::mt19937_64;
using scene::kNoPlayerHandle;

// The most timeline entries a generated replay has; they come one to three
// frames apart.
constexpr int kMostReplayChanges = 6;
// A long replay's round of changes, which it goes through again and again:
// how many, and how many frames apart.
constexpr int kLongReplayRoundChanges = 8;
constexpr std::uint64_t kLongReplayFewestFramesApart = 4;
constexpr std::uint64_t kLongReplayMostFramesApart = 16;

bool chance(Random& random, double p) { return std::bernoulli_distribution(p)(random); }

template <typename T>
const T& pickOne(Random& random, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

std::string name(Random& random) {
  static const std::vector<std::string> kNames = {
      "Ada",
      "",
      "Zoë",
      "日本語の名前",
      "🚗💨",
      "\xff\xfe not UTF-8 \xc3",
      std::string("nul\0inside", 10),
      "%s%n%f",
      "\"quotes\" and \\backslashes\\",
  };
  if (chance(random, 0.1)) {
    return std::string(std::uniform_int_distribution<std::size_t>(200, 5000)(random), 'W');
  }
  return pickOne(random, kNames);
}

float setting(Random& random) {
  using limits = std::numeric_limits<float>;
  static const std::vector<float> kSpecial = {0.0f,
                                              -0.0f,
                                              -3.0f,
                                              -1e9f,
                                              1e30f,
                                              limits::max(),
                                              -limits::max(),
                                              limits::denorm_min(),
                                              1e-40f,
                                              limits::min(),
                                              limits::infinity(),
                                              -limits::infinity(),
                                              limits::quiet_NaN(),
                                              -limits::quiet_NaN(),
                                              16777217.0f,
                                              0.1f,
                                              4.7f};
  if (chance(random, 0.5)) return pickOne(random, kSpecial);
  return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(random);
}

// A player with a name and settings drawn from `random`.
pluginsdk::host::Player player(Random& random) {
  pluginsdk::host::Player made;
  made.name = name(random);
  made.hasCar = !chance(random, 0.15);
  for (const scene::CameraSettingField& field : scene::kCameraSettingFields) {
    made.camera.*field.member = setting(random);
  }
  return made;
}

std::uint64_t newHandle(Random& random) {
  return std::uniform_int_distribution<std::uint64_t>(1, kNoPlayerHandle - 1)(random);
}

// One of `handles`, or now and then one naming no player (0 among them).
std::uint64_t someHandle(Random& random, const std::vector<std::uint64_t>& handles) {
  if (handles.empty() || chance(random, 0.15)) return chance(random, 0.5) ? 0 : kNoPlayerHandle;
  return pickOne(random, handles);
}

// Up to 8 cars, some null, driven by `handles`; and now and then car lists
// that change as the pass goes: before each of the first few Count calls the
// list is a part of the whole of some length; after the last, it stays as it is.
scene::EventChange event(Random& random, const std::vector<std::uint64_t>& handles) {
  scene::CarList cars;
  const int count = std::uniform_int_distribution<int>(0, 8)(random);
  for (int i = 0; i < count; ++i) {
    if (chance(random, 0.15)) {
      cars.emplace_back(std::nullopt);
    } else {
      cars.emplace_back(pluginsdk::host::Car{someHandle(random, handles)});
    }
  }
  scene::EventChange made;
  if (chance(random, 0.3)) {
    const int changes = std::uniform_int_distribution<int>(1, 10)(random);
    for (int i = 0; i < changes; ++i) {
      const auto length = std::uniform_int_distribution<std::size_t>(0, cars.size())(random);
      made.carChanges.push_back(
          {pluginsdk::host::Operation::Count, static_cast<std::uint64_t>(i + 1),
           scene::CarList(cars.begin(), cars.begin() + static_cast<std::ptrdiff_t>(length))});
    }
  }
  made.event = pluginsdk::host::ReplayEvent{std::move(cars)};
  return made;
}

// The scene as a pass starts; `handles` gets its players' handles.
scene::ReplayScene startingScene(Random& random, std::vector<std::uint64_t>& handles) {
  scene::ReplayScene made;
  pluginsdk::host::Scene& scene = made.scene;
  scene.inReplay = !chance(random, 0.1);
  const int players = std::uniform_int_distribution<int>(0, 4)(random);
  for (int i = 0; i < players; ++i) {
    const std::uint64_t handle = newHandle(random);
    scene.players[handle] = player(random);
    handles.push_back(handle);
  }
  if (!chance(random, 0.1)) scene.camera = pluginsdk::host::Camera{someHandle(random, handles)};
  if (!chance(random, 0.1)) {
    scene::EventChange made_event = event(random, handles);
    scene.event = std::move(made_event.event);
    made.carChanges = std::move(made_event.carChanges);
  }
  return made;
}

// The car list `cars` grown by a few cars or shrunk by a few, at random places.
scene::CarList grownOrShrunk(Random& random, scene::CarList cars,
                             const std::vector<std::uint64_t>& handles) {
  const int by = std::uniform_int_distribution<int>(1, 3)(random);
  const bool grow = cars.empty() || chance(random, 0.5);
  for (int i = 0; i < by; ++i) {
    if (grow) {
      const auto at = std::uniform_int_distribution<std::size_t>(0, cars.size())(random);
      cars.insert(cars.begin() + static_cast<std::ptrdiff_t>(at),
                  pluginsdk::host::Car{someHandle(random, handles)});
    } else if (!cars.empty()) {
      const auto at = std::uniform_int_distribution<std::size_t>(0, cars.size() - 1)(random);
      cars.erase(cars.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  return cars;
}

// One change of the replay as it stands in `now`: each kind now and then.
scene::TimelineEntry change(Random& random, std::uint64_t frame, const scene::SceneAtFrame& now,
                            std::vector<std::uint64_t>& handles) {
  scene::TimelineEntry entry;
  entry.frame = frame;
  // The replay ending, or starting again.
  if (chance(random, 0.2)) entry.inReplay = !now.scene.inReplay;
  // A player joining, a car demolished or back, settings or a name changed.
  if (chance(random, 0.15)) {
    const std::uint64_t handle = newHandle(random);
    entry.players[handle] = player(random);
    handles.push_back(handle);
  }
  if (!handles.empty() && chance(random, 0.5)) {
    const std::uint64_t handle = pickOne(random, handles);
    const auto known = now.scene.players.find(handle);
    pluginsdk::host::Player changed =
        known != now.scene.players.end() ? known->second : pluginsdk::host::Player{};
    if (chance(random, 0.5)) {
      changed.hasCar = !changed.hasCar;
    } else if (chance(random, 0.7)) {
      for (const scene::CameraSettingField& field : scene::kCameraSettingFields) {
        changed.camera.*field.member = setting(random);
      }
    } else {
      changed.name = name(random);
    }
    entry.players[handle] = std::move(changed);
  }
  // The view target switching: to another player, one without a car, or
  // none; now and then no camera at all.
  if (chance(random, 0.5)) {
    entry.camera = chance(random, 0.1)
                       ? std::nullopt
                       : std::optional(pluginsdk::host::Camera{someHandle(random, handles)});
  }
  // The car list growing or shrinking, the event gone, or back.
  if (chance(random, 0.35)) {
    scene::EventChange changed;
    if (now.scene.event && chance(random, 0.2)) {
      changed.event = std::nullopt;
    } else if (now.scene.event && chance(random, 0.8)) {
      changed.event =
          pluginsdk::host::ReplayEvent{grownOrShrunk(random, now.scene.event->cars, handles)};
    } else {
      changed = event(random, handles);
    }
    entry.event = std::move(changed);
  }
  return entry;
}

}  // namespace

scene::ReplayScene generateScene(std::uint64_t seed, std::uint64_t index) {
  Random random(seed * 0x9E3779B97F4A7C15ull + index);
  std::vector<std::uint64_t> handles;
  return startingScene(random, handles);
}

scene::ReplayScene generateReplay(std::uint64_t seed, std::uint64_t index) {
  // Apart from the scenes': replay N of a seed does not start as scene N.
  Random random((seed ^ 0xD1B54A32D192ED03ull) * 0x9E3779B97F4A7C15ull + index);
  std::vector<std::uint64_t> handles;
  scene::ReplayScene made = startingScene(random, handles);
  scene::SceneAtFrame now{made.scene, made.carChanges};
  const int changes = std::uniform_int_distribution<int>(1, kMostReplayChanges)(random);
  std::uint64_t frame = 1;
  for (int i = 0; i < changes; ++i) {
    frame += std::uniform_int_distribution<std::uint64_t>(1, 3)(random);
    made.timeline.push_back(change(random, frame, now, handles));
    scene::applyTimelineEntry(made.timeline.back(), now);
  }
  return made;
}

LongReplay generateLongReplay(std::uint64_t seed, std::uint64_t frames) {
  // Apart from the scenes' and the replays'.
  Random random((seed ^ 0x8BB84B93962EACC9ull) * 0x9E3779B97F4A7C15ull);
  std::vector<std::uint64_t> handles;
  LongReplay made;
  made.replay = startingScene(random, handles);
  // Watched from the start, with players, a camera and an event, whatever
  // the draw said: there is something to draw in most of its frames.
  pluginsdk::host::Scene& scene = made.replay.scene;
  scene.inReplay = true;
  while (handles.size() < 2) {
    const std::uint64_t handle = newHandle(random);
    scene.players[handle] = player(random);
    handles.push_back(handle);
  }
  if (!scene.camera) scene.camera = pluginsdk::host::Camera{pickOne(random, handles)};
  if (!scene.event) {
    scene::EventChange started = event(random, handles);
    scene.event = std::move(started.event);
    made.replay.carChanges = std::move(started.carChanges);
  }
  // One round of changes, each setting what it changes outright, and a last
  // one that puts the scene back as it started (the players who joined stay,
  // as they were when they joined): every round starts where the first did.
  scene::SceneAtFrame now{made.replay.scene, made.replay.carChanges};
  std::vector<scene::TimelineEntry> round;
  std::uint64_t frame = 0;
  const auto nextFrame = [&] {
    frame += std::uniform_int_distribution<std::uint64_t>(kLongReplayFewestFramesApart,
                                                          kLongReplayMostFramesApart)(random);
    return frame;
  };
  std::map<std::uint64_t, pluginsdk::host::Player> joined;
  for (int i = 0; i < kLongReplayRoundChanges; ++i) {
    round.push_back(change(random, nextFrame(), now, handles));
    for (const auto& [handle, player] : round.back().players) {
      if (scene.players.count(handle) == 0) joined.try_emplace(handle, player);
    }
    scene::applyTimelineEntry(round.back(), now);
  }
  scene::TimelineEntry back;
  back.frame = nextFrame();
  back.inReplay = scene.inReplay;
  back.camera = scene.camera;
  back.event = scene::EventChange{scene.event, made.replay.carChanges};
  back.players = scene.players;
  back.players.merge(joined);
  round.push_back(std::move(back));
  made.roundFrames = frame;
  for (std::uint64_t start = 0; start < frames; start += made.roundFrames) {
    for (const scene::TimelineEntry& entry : round) {
      if (start + entry.frame > frames) break;
      made.replay.timeline.push_back(entry);
      made.replay.timeline.back().frame += start;
    }
  }
  return made;
}

}  // namespace quillmark::host

// The one record of a replay scene: everything a pass is drawn from, whether
// it came from a scene file, the default, the validator's generator or a
// fuzzer's bytes, and how it changes from frame to frame.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "canvas/canvas_size.h"
#include "pluginsdk/host/scene.h"
#include "scene/car_list_changes.h"

namespace quillmark::scene {

// The most frames a replay runs: a longer run says nothing a shorter one
// would not, and a timeline cannot ask for more.
inline constexpr std::uint64_t kMostFrames = 1'000'000;

// A replay event as a timeline gives it: the event (nullopt: none) and how
// its car list changes within each pass.
struct EventChange {
  std::optional<pluginsdk::host::ReplayEvent> event;
  CarListChanges carChanges;
};

// From `frame` on (1: the first frame drawn), what it gives replaces the
// scene's; each of `players` replaces or adds that one player, the others
// staying as they were.
struct TimelineEntry {
  std::uint64_t frame = 1;
  std::optional<bool> inReplay;
  std::optional<std::optional<pluginsdk::host::Camera>> camera;  // set, nullopt: no camera
  std::optional<EventChange> event;
  std::map<std::uint64_t, pluginsdk::host::Player> players;
};

// Its entries in strictly increasing frame order.
using Timeline = std::vector<TimelineEntry>;

struct ReplayScene {
  // What the game shows as each pass starts, in frame 1.
  pluginsdk::host::Scene scene;
  // How the event's car list changes while a pass runs (a scene file's
  // event.changes); a host applies them afresh to each frame.
  CarListChanges carChanges;
  // The canvas the frames are drawn on; it is the same in every frame.
  canvas::CanvasSize canvas;
  // How the scene changes from frame to frame; empty: it never does.
  Timeline timeline;
};

// What one frame is drawn from: the scene as it starts and how its car list
// changes while the pass runs.
struct SceneAtFrame {
  pluginsdk::host::Scene scene;
  CarListChanges carChanges;
};

// The scene as it stands at `frame` (from 1): every timeline entry up to and
// including that frame applied, in order. Frames past the last entry stay as
// it left them.
SceneAtFrame sceneAtFrame(const ReplayScene& replay, std::uint64_t frame);

// Applies one entry to the scene as it stood before the entry's frame.
void applyTimelineEntry(const TimelineEntry& entry, SceneAtFrame& scene);

// A replay played forward, as a host draws it frame after frame: each
// timeline entry is applied once, as its frame comes.
class ReplayPlayback {
 public:
  explicit ReplayPlayback(const ReplayScene& replay);
  // The scene as it stands at `frame` (from 1), as sceneAtFrame gives it;
  // frames are asked for in order, never going back.
  const SceneAtFrame& at(std::uint64_t frame);

 private:
  const ReplayScene& replay_;
  SceneAtFrame current_;
  Timeline::const_iterator upcoming_;
};

// The frames a replay draws unless told otherwise: up to and including the
// last entry's frame; 1 without a timeline.
std::uint64_t framesOfReplay(const ReplayScene& replay);

}  // namespace quillmark::scene

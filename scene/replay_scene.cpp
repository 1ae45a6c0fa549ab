/*
 * Brings a replay's scene to a frame by applying timeline entries in order. sceneAtFrame starts
 * over from the replay's scene each time, while ReplayPlayback keeps its place and applies each
 * entry once.
 */
#include "scene/replay_scene.h"

namespace quillmark::scene {

void applyTimelineEntry(const TimelineEntry& entry, SceneAtFrame& at) {
  if (entry.inReplay) at.scene.inReplay = *entry.inReplay;
  if (entry.camera) at.scene.camera = *entry.camera;
  if (entry.event) {
    at.scene.event = entry.event->event;
    // The car changes go with the event, so an old event's changes never apply to the new list.
    at.carChanges = entry.event->carChanges;
  }
  for (const auto& [handle, player] : entry.players) at.scene.players[handle] = player;
}

SceneAtFrame sceneAtFrame(const ReplayScene& replay, std::uint64_t frame) {
  SceneAtFrame at{replay.scene, replay.carChanges};
  for (const TimelineEntry& entry : replay.timeline) {
    if (entry.frame > frame) break;
    applyTimelineEntry(entry, at);
  }
  return at;
}

ReplayPlayback::ReplayPlayback(const ReplayScene& replay)
    : replay_(replay),
      current_{replay.scene, replay.carChanges},
      upcoming_(replay.timeline.begin()) {
  // Frame 1's entries are applied here, so the playback starts as sceneAtFrame(replay, 1) would.
  at(1);
}

const SceneAtFrame& ReplayPlayback::at(std::uint64_t frame) {
  for (; upcoming_ != replay_.timeline.end() && upcoming_->frame <= frame; ++upcoming_) {
    applyTimelineEntry(*upcoming_, current_);
  }
  return current_;
}

std::uint64_t framesOfReplay(const ReplayScene& replay) {
  return replay.timeline.empty() ? 1 : replay.timeline.back().frame;
}

}  // namespace quillmark::scene

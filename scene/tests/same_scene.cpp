#include "scene/tests/same_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "scene/camera_settings.h"
#include "scene/scene_reader.h"

namespace quillmark::scene {

namespace {

using pluginsdk::host::Scene;

// The reader numbers players from 1 in the order of their ids, which the
// writer gives in the order of their handles, over every player the replay
// has at any frame; a handle naming no player there is so far reads back as
// kNoPlayerHandle. `handles` maps each handle of a player there is so far to
// what it must read back as.
using Renumbering = std::map<std::uint64_t, std::uint64_t>;

Renumbering numbering(const ReplayScene& replay) {
  std::set<std::uint64_t> all;
  for (const auto& [handle, player] : replay.scene.players) all.insert(handle);
  for (const TimelineEntry& entry : replay.timeline) {
    for (const auto& [handle, player] : entry.players) all.insert(handle);
  }
  Renumbering handles;
  std::uint64_t next = kFirstPlayerHandle;
  for (const std::uint64_t handle : all) handles[handle] = next++;
  return handles;
}

std::uint64_t readBackAs(const Renumbering& handles, std::uint64_t handle) {
  const auto found = handles.find(handle);
  return found == handles.end() ? kNoPlayerHandle : found->second;
}

void expectSameCars(const CarList& written, const CarList& read, const Renumbering& handles,
                    const std::string& where) {
  ASSERT_EQ(written.size(), read.size()) << where;
  for (std::size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(written[i].has_value(), read[i].has_value()) << where << " car " << i;
    if (written[i]) {
      EXPECT_EQ(readBackAs(handles, written[i]->pri), read[i]->pri) << where;
    }
  }
}

// The tests that go through the field table reach every setting only if
// the table names each one of the record.
static_assert(sizeof(ProfileCameraSettings) == std::size(kCameraSettingFields) * sizeof(float),
              "a camera setting of the record is missing from kCameraSettingFields");

// The settings whole, by their bits: a NaN's payload and a zero's sign
// count, and a setting added to the record is compared with the rest.
using SettingBits = std::array<unsigned char, sizeof(ProfileCameraSettings)>;
SettingBits bitsOf(const ProfileCameraSettings& settings) {
  return std::bit_cast<SettingBits>(settings);
}

// Adds the players to what later references may name, checking each.
void expectSamePlayers(const std::map<std::uint64_t, pluginsdk::host::Player>& written,
                       const std::map<std::uint64_t, pluginsdk::host::Player>& read,
                       const Renumbering& all, Renumbering& present, const std::string& where) {
  ASSERT_EQ(written.size(), read.size()) << where;
  for (const auto& [handle, player] : written) {
    present[handle] = all.at(handle);
    const auto found = read.find(all.at(handle));
    ASSERT_NE(found, read.end()) << where;
    const pluginsdk::host::Player& other = found->second;
    EXPECT_EQ(player.name, other.name) << where;
    EXPECT_EQ(player.hasCar, other.hasCar) << where;
    EXPECT_EQ(bitsOf(player.camera), bitsOf(other.camera)) << where;
  }
}

void expectSameCamera(const std::optional<pluginsdk::host::Camera>& written,
                      const std::optional<pluginsdk::host::Camera>& read,
                      const Renumbering& present, const std::string& where) {
  ASSERT_EQ(written.has_value(), read.has_value()) << where;
  if (written) {
    EXPECT_EQ(readBackAs(present, written->viewTarget), read->viewTarget) << where;
  }
}

void expectSameEvent(const std::optional<pluginsdk::host::ReplayEvent>& writtenEvent,
                     const CarListChanges& writtenChanges,
                     const std::optional<pluginsdk::host::ReplayEvent>& readEvent,
                     const CarListChanges& readChanges, const Renumbering& present,
                     const std::string& where) {
  ASSERT_EQ(writtenEvent.has_value(), readEvent.has_value()) << where;
  if (writtenEvent) expectSameCars(writtenEvent->cars, readEvent->cars, present, where);
  ASSERT_EQ(writtenEvent ? writtenChanges.size() : 0u, readChanges.size()) << where;
  for (std::size_t i = 0; i < readChanges.size(); ++i) {
    EXPECT_EQ(writtenChanges[i].before, readChanges[i].before) << where;
    EXPECT_EQ(writtenChanges[i].nth, readChanges[i].nth) << where;
    expectSameCars(writtenChanges[i].cars, readChanges[i].cars, present, where);
  }
}

}  // namespace

void expectSameScene(const ReplayScene& written, const ReplayScene& read,
                     const std::string& where) {
  const Scene& a = written.scene;
  const Scene& b = read.scene;
  const Renumbering all = numbering(written);
  Renumbering present;
  EXPECT_EQ(a.inReplay, b.inReplay) << where;
  expectSamePlayers(a.players, b.players, all, present, where);
  expectSameCamera(a.camera, b.camera, present, where);
  expectSameEvent(a.event, written.carChanges, b.event, read.carChanges, present, where);
  EXPECT_EQ(written.canvas.width, read.canvas.width) << where;
  EXPECT_EQ(written.canvas.height, read.canvas.height) << where;
  ASSERT_EQ(written.timeline.size(), read.timeline.size()) << where;
  for (std::size_t i = 0; i < written.timeline.size(); ++i) {
    const TimelineEntry& x = written.timeline[i];
    const TimelineEntry& y = read.timeline[i];
    const std::string at = where + " timeline[" + std::to_string(i) + "]";
    EXPECT_EQ(x.frame, y.frame) << at;
    EXPECT_EQ(x.inReplay, y.inReplay) << at;
    expectSamePlayers(x.players, y.players, all, present, at);
    ASSERT_EQ(x.camera.has_value(), y.camera.has_value()) << at;
    if (x.camera) expectSameCamera(*x.camera, *y.camera, present, at);
    ASSERT_EQ(x.event.has_value(), y.event.has_value()) << at;
    if (x.event) {
      expectSameEvent(x.event->event, x.event->carChanges, y.event->event, y.event->carChanges,
                      present, at);
    }
  }
}

}  // namespace quillmark::scene

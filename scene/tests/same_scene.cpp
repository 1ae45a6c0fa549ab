#include "scene/tests/same_scene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>

#include "scene/scene_reader.h"

namespace quillmark::scene {

namespace {

using pluginsdk::host::Scene;

// The reader numbers players from 1 in the order of their ids, which the
// writer gives in the order of their handles; a handle naming no player
// reads back as kNoPlayerHandle. This is what each handle of `scene` must
// read back as.
std::map<std::uint64_t, std::uint64_t> renumbering(const Scene& scene) {
  std::map<std::uint64_t, std::uint64_t> handles;
  std::uint64_t next = kFirstPlayerHandle;
  for (const auto& [handle, player] : scene.players) handles[handle] = next++;
  return handles;
}

std::uint64_t readBackAs(const std::map<std::uint64_t, std::uint64_t>& handles,
                         std::uint64_t handle) {
  const auto found = handles.find(handle);
  return found == handles.end() ? kNoPlayerHandle : found->second;
}

void expectSameCars(const CarList& written, const CarList& read,
                    const std::map<std::uint64_t, std::uint64_t>& handles,
                    const std::string& where) {
  ASSERT_EQ(written.size(), read.size()) << where;
  for (std::size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(written[i].has_value(), read[i].has_value()) << where << " car " << i;
    if (written[i]) {
      EXPECT_EQ(readBackAs(handles, written[i]->pri), read[i]->pri) << where;
    }
  }
}

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

}  // namespace

void expectSameScene(const ReplayScene& written, const ReplayScene& read,
                     const std::string& where) {
  const Scene& a = written.scene;
  const Scene& b = read.scene;
  const auto handles = renumbering(a);
  EXPECT_EQ(a.inReplay, b.inReplay) << where;
  ASSERT_EQ(a.camera.has_value(), b.camera.has_value()) << where;
  if (a.camera) {
    EXPECT_EQ(readBackAs(handles, a.camera->viewTarget), b.camera->viewTarget) << where;
  }
  ASSERT_EQ(a.players.size(), b.players.size()) << where;
  for (const auto& [handle, player] : a.players) {
    const auto found = b.players.find(readBackAs(handles, handle));
    ASSERT_NE(found, b.players.end()) << where;
    const pluginsdk::host::Player& other = found->second;
    EXPECT_EQ(player.name, other.name) << where;
    EXPECT_EQ(player.hasCar, other.hasCar) << where;
    for (float ProfileCameraSettings::*field :
         {&ProfileCameraSettings::FOV, &ProfileCameraSettings::Height,
          &ProfileCameraSettings::Angle, &ProfileCameraSettings::Distance,
          &ProfileCameraSettings::Stiffness, &ProfileCameraSettings::SwivelSpeed,
          &ProfileCameraSettings::TransitionSpeed}) {
      EXPECT_EQ(bitsOf(player.camera.*field), bitsOf(other.camera.*field)) << where;
    }
  }
  ASSERT_EQ(a.event.has_value(), b.event.has_value()) << where;
  if (a.event) expectSameCars(a.event->cars, b.event->cars, handles, where);
  ASSERT_EQ(a.event ? written.carChanges.size() : 0u, read.carChanges.size()) << where;
  for (std::size_t i = 0; i < read.carChanges.size(); ++i) {
    EXPECT_EQ(written.carChanges[i].before, read.carChanges[i].before) << where;
    EXPECT_EQ(written.carChanges[i].nth, read.carChanges[i].nth) << where;
    expectSameCars(written.carChanges[i].cars, read.carChanges[i].cars, handles, where);
  }
  EXPECT_EQ(written.canvas.width, read.canvas.width) << where;
  EXPECT_EQ(written.canvas.height, read.canvas.height) << where;
}

}  // namespace quillmark::scene

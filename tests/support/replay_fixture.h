// Test support: replay scenes, a Quillmark object over a fresh world, and the
// reference panels a scene calls for.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quillmark/Quillmark.h"
#include "canvas/recorded_frame.h"
#include "pluginsdk/host/manager.h"
#include "pluginsdk/host/world.h"
#include "pluginsdk/host/wrapper_audit.h"
#include "reference/reference_panel.h"
#include "scene/replay_scene.h"

namespace quillmark::test {

using canvas::CanvasOp;
using pluginsdk::host::Operation;
using reference::printfFixed;
using reference::referencePanel;

constexpr std::uint64_t kAda = 0x100;      // the viewed player
constexpr std::uint64_t kNobody = 0xdead;  // a handle naming no player

inline constexpr ProfileCameraSettings kAdaSettings{110, 100, -3, 270, 0.5f, 4.7f, 1.2f};

// A replay whose camera views Ada, with `cars` cars that each have a driver.
pluginsdk::host::Scene replayScene(int cars, ProfileCameraSettings settings = kAdaSettings,
                                   std::string name = "Ada");

// `count` reference panels one after another.
std::vector<CanvasOp> expectedPanels(int count, const std::string& name,
                                     const ProfileCameraSettings& s);

// A Quillmark with both handles set, over a world reset for each test that
// watches `manager`.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One call of the draw pass; returns what it drew.
  std::vector<CanvasOp> drawPass();
  // One pass over the scene as it stands at a frame of a replay, as a host
  // draws it: the world shows that scene, its car list changing within the
  // pass as it says.
  std::vector<CanvasOp> drawPassAt(const scene::SceneAtFrame& scene);
  // The calls the last pass made, by name.
  std::vector<std::string> callNames() const;
  std::size_t callsOf(Operation operation) const;

  // Wrappers alive beyond the game handle the fixture holds.
  std::size_t wrappersLeft() const;

  pluginsdk::host::World& world = pluginsdk::host::world();
  std::shared_ptr<ManagerWrapper> manager = std::make_shared<ManagerWrapper>();
  Quillmark plugin;

 private:
  std::optional<pluginsdk::host::WrapperAudit> audit_;  // from the end of SetUp
};

}  // namespace quillmark::test

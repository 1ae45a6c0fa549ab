/*
 * Builds the scenes and expected canvas output the plugin tests compare against, and the
 * PluginTest fixture that ties a plugin to the recording world. SetUp resets the world, gives the
 * plugin a fresh game and the shared manager, and starts an audit. TearDown checks that audit for
 * wrappers released out of order and for misuse. Each draw pass clears the recorded calls first,
 * so calls() afterwards holds only that pass's calls.
 */
#include "tests/support/replay_fixture.h"

#include <algorithm>

#include "pluginsdk/game_wrapper.h"
#include "reference/reference_panel.h"
#include "scene/car_list_changes.h"

namespace quillmark::test {

pluginsdk::host::Scene replayScene(int cars, ProfileCameraSettings settings, std::string name) {
  pluginsdk::host::Scene scene;
  scene.inReplay = true;
  scene.camera = pluginsdk::host::Camera{kAda};
  scene.players[kAda] = {std::move(name), settings, true};
  scene.event.emplace();
  for (int i = 0; i < cars; ++i) {
    // Drivers get ids counting up from 0x200, so cars = 3 gives 0x200, 0x201 and 0x202. Each has a
    // player entry named "Driver 0" and so on, with default camera settings.
    const std::uint64_t driver = 0x200 + static_cast<std::uint64_t>(i);
    scene.players[driver] = {"Driver " + std::to_string(i), {}, true};
    scene.event->cars.push_back(pluginsdk::host::Car{driver});
  }
  return scene;
}

std::vector<CanvasOp> expectedPanels(int count, const std::string& name,
                                     const ProfileCameraSettings& s) {
  std::vector<CanvasOp> all;
  const std::vector<CanvasOp> one = reference::referencePanel(name, s);
  // Repeats one reference panel count times, back to back; a count of 2 gives the panel's ops
  // twice in a row.
  for (int i = 0; i < count; ++i) all.insert(all.end(), one.begin(), one.end());
  return all;
}

void PluginTest::SetUp() {
  world.reset();
  plugin.gameHandle = std::make_shared<GameWrapper>();
  plugin.managerHandle = manager;
  // As a host does, so that each registration notes the manager's owners.
  world.watchManager(manager);
  audit_.emplace(world);
}

void PluginTest::TearDown() {
  EXPECT_EQ(audit_->outOfOrder(), 0u) << "wrappers released out of order";
  const auto misuse = audit_->misuse();
  EXPECT_FALSE(misuse) << pluginsdk::host::misuseText(*misuse, "", "");
  world.reset();
}

std::vector<CanvasOp> PluginTest::drawPass() {
  canvas::FrameRecorder canvas;
  world.clearCalls();
  plugin.renderSettings(CanvasWrapper(canvas));
  return canvas.ops();
}

std::vector<CanvasOp> PluginTest::drawPassAt(const scene::SceneAtFrame& scene) {
  world.scene = scene.scene;
  // The changer applies the frame's car-list changes while the pass walks the list. The guard
  // below clears the observer even if the pass throws, before the changer goes out of scope.
  scene::CarListChanger changer(scene.carChanges);
  world.setObserver(&changer);
  // The observer is let go however the pass ends.
  struct Unobserve {
    pluginsdk::host::World& world;
    ~Unobserve() { world.setObserver(nullptr); }
  } unobserve{world};
  return drawPass();
}

std::vector<std::string> PluginTest::callNames() const {
  std::vector<std::string> names;
  for (Operation operation : world.calls())
    names.emplace_back(pluginsdk::host::operationName(operation));
  return names;
}

std::size_t PluginTest::callsOf(Operation operation) const {
  return static_cast<std::size_t>(
      std::count(world.calls().begin(), world.calls().end(), operation));
}

std::size_t PluginTest::wrappersLeft() const { return audit_->leaked(); }

}  // namespace quillmark::test

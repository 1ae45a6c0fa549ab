/*
 * Sets up what the benchmarks run over in the simulated host world. showScene resets that world
 * and fills a replay scene. ConsumingSink stands in for the canvas, and LoadedPlugin loads the
 * real plugin, whose registered draw pass the benchmarks then call.
 */
#include "bench/bench_world.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <utility>
#include <variant>

#include "pluginsdk/game_wrapper.h"

namespace quillmark::bench {

void showScene(int cars) {
  pluginsdk::host::World& world = pluginsdk::host::world();
  world.reset();
  world.setLogging(false);
  pluginsdk::host::Scene& scene = world.scene;
  // With zero cars no replay is shown, so the plugin's pass ends at its first check and draws
  // nothing.
  scene.inReplay = cars > 0;
  scene.camera = pluginsdk::host::Camera{kViewedPlayer};
  scene.players[kViewedPlayer] = {kDefaultName, kDefaultSettings, true};
  scene.event.emplace();
  for (int i = 0; i < cars; ++i) {
    // Driver ids start at 0x200, above kViewedPlayer's 0x100, so no driver replaces the viewed
    // player while i stays below 256; car 3's driver is 0x203.
    const std::uint64_t driver = 0x200 + static_cast<std::uint64_t>(i);
    scene.players[driver] = {"Driver " + std::to_string(i), {}, true};
    scene.event->cars.push_back(pluginsdk::host::Car{driver});
  }
}

void ConsumingSink::draw(pluginsdk::host::CanvasOp&& op) {
  // The bool adds 0 or 1, and drawPanel draws one rectangle per panel, so this counts panels.
  panels_ += std::holds_alternative<pluginsdk::host::DrawRect>(op);
  // The op read whole: the asm takes it in memory and clobbers all memory,
  // so a text's bytes count as read too.
  benchmark::DoNotOptimize(std::as_const(op));
}

LoadedPlugin::LoadedPlugin() {
  plugin_.gameHandle = std::make_shared<GameWrapper>();
  plugin_.managerHandle = manager_;
  plugin_.onLoad();
  // An onLoad that returned early, as it does without a game handle, would leave drawPass with no
  // drawable to return.
  if (pluginsdk::host::world().drawables().empty())
    throw std::runtime_error("LoadedPlugin: onLoad registered no draw pass");
}

const pluginsdk::host::Drawable& LoadedPlugin::drawPass() const {
  return pluginsdk::host::world().drawables().front();
}

}  // namespace quillmark::bench

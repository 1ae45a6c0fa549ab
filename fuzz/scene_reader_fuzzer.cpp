// libFuzzer harness of the scene reader: any bytes are either a scene the
// world can use or one SceneError line naming the input, never a crash and
// never another exception.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/error_line.h"
#include "scene/scene_reader.h"

namespace {

using pluginsdk::host::Scene;
using quillmark::scene::applyTimelineEntry;
using quillmark::scene::CarListChanges;
using quillmark::scene::kMostFrames;
using quillmark::scene::kNoPlayerHandle;
using quillmark::scene::readScene;
using quillmark::scene::ReplayScene;
using quillmark::scene::SceneAtFrame;
using quillmark::scene::SceneError;

constexpr std::string_view kName = "fuzz.json";

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "scene reader fuzzer: %s: %s\n", what, detail.c_str());
  std::abort();
}

// Every handle a scene hands out names one of its players or none at all.
bool namesPlayerOrNone(const Scene& scene, std::uint64_t handle) {
  return handle == kNoPlayerHandle || scene.players.count(handle) == 1;
}

void checkReferences(const Scene& scene, const CarListChanges& changes) {
  for (const auto& [handle, player] : scene.players) {
    if (handle == 0 || handle >= kNoPlayerHandle) fail("player handle out of range", player.name);
  }
  if (scene.camera && !namesPlayerOrNone(scene, scene.camera->viewTarget)) {
    fail("view target names a player that is not there", "");
  }
  auto checkCars = [&](const quillmark::scene::CarList& cars) {
    for (const auto& car : cars) {
      if (car && !namesPlayerOrNone(scene, car->pri))
        fail("car names a player that is not there", "");
    }
  };
  if (scene.event) checkCars(scene.event->cars);
  for (const auto& change : changes) checkCars(change.cars);
}

void checkScene(const ReplayScene& file) {
  if (file.canvas.width < 1 || file.canvas.width > 16384 || file.canvas.height < 1 ||
      file.canvas.height > 16384) {
    fail("canvas size out of range",
         std::to_string(file.canvas.width) + "x" + std::to_string(file.canvas.height));
  }
  // The scene at each frame a timeline changes it, as a host would draw it.
  SceneAtFrame at{file.scene, file.carChanges};
  checkReferences(at.scene, at.carChanges);
  std::uint64_t previous = 0;
  for (const auto& entry : file.timeline) {
    if (entry.frame <= previous || entry.frame > kMostFrames) {
      fail("timeline frame out of order or range", std::to_string(entry.frame));
    }
    previous = entry.frame;
    applyTimelineEntry(entry, at);
    checkReferences(at.scene, at.carChanges);
  }
}

void checkError(const SceneError& error) {
  if (const char* problem = quillmark::fuzz::errorLineProblem(error.what(), kName)) {
    fail(problem, error.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    checkScene(readScene(text, kName));
  } catch (const SceneError& error) {
    checkError(error);
  }
  return 0;
}

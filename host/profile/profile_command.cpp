/*
 * Loads the module and replays the scene's frames into a sink that keeps nothing. FrameMeter times
 * each frame between the started and ended calls that drawInto makes around the plugin's
 * drawables, and it adds up SDK calls, allocations and wrappers made. Live bytes are read after
 * the first and the last frame while the module is still loaded. Once the session is gone, the
 * host refuses threads or processes the module left, turns the totals into per-frame figures and
 * prints them as text or JSON to the standard output it took first.
 */
#include "host/profile/profile_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/allocations/allocations.h"
#include "host/crash/thrown.h"
#include "host/input/scene_file.h"
#include "host/module/module_loader.h"
#include "host/module/processes.h"
#include "host/module/threads.h"
#include "host/output/json_output.h"
#include "host/output/standard_output.h"
#include "host/phases/phases.h"
#include "host/platform/process.h"
#include "host/profile/frame_statistics.h"
#include "host/session/plugin_session.h"
#include "pluginsdk/host/canvas_sink.h"
#include "pluginsdk/host/world.h"
#include "scene/default_scene.h"

namespace quillmark::host {

namespace {

using Clock = std::chrono::steady_clock;

// Takes the plugin's draw calls and keeps nothing: the plugin's work alone.
class DiscardingSink final : public pluginsdk::host::CanvasSink {
 public:
  // Drops each operation, so no recording cost lands in a frame's time.
  void draw(pluginsdk::host::CanvasOp&&) override {}
};

// Each frame's time and what it counted, read as the drawables start and
// end: nothing of the host's own work between the two readings.
class FrameMeter final : public DrawWatch {
 public:
  // Reserved for every frame up front, so pushing a frame's time does not reallocate during the
  // run.
  explicit FrameMeter(std::uint64_t frames) { nanoseconds.reserve(frames); }

  void started() override {
    wrappersAtStart_ = world().wrappersMade();
    allocationsAtStart_ = allocationCount();
    // The clock is read last here and first in ended, so reading the counters stays outside the
    // timed span.
    start_ = Clock::now();
  }
  void ended() override {
    const Clock::time_point end = Clock::now();
    if (const std::optional<std::uint64_t> now = allocationCount()) {
      // allocationCount gives a value in every call or in none within a build, so the start
      // reading is set whenever now is.
      allocations += *now - *allocationsAtStart_;
    }
    wrappers += world().wrappersMade() - wrappersAtStart_;
    calls += world().callCount();
    nanoseconds.push_back(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(end - start_).count()));
  }

  std::vector<std::uint64_t> nanoseconds;  // a frame's time, in order
  std::uint64_t calls = 0;                 // over every frame
  std::uint64_t allocations = 0;
  std::uint64_t wrappers = 0;

 private:
  static pluginsdk::host::World& world() { return pluginsdk::host::world(); }

  Clock::time_point start_;
  std::uint64_t wrappersAtStart_ = 0;
  std::optional<std::uint64_t> allocationsAtStart_;
};

// What a profile found, as both its forms print it.
struct Profile {
  std::string plugin;       // the module's path as given
  std::string shownPlugin;  // as an error line shows it
  std::optional<std::string>
      scene;  // the file's path as given ("-": standard input); none: the default scene
  std::uint64_t frames = 0;
  FrameTimes times;
  double callsPerFrame = 0;
  std::optional<double> allocationsPerFrame;  // nullopt: not counted in this build
  // Live bytes after the first and after the last frame; nullopt: not
  // counted in this build.
  std::optional<std::uint64_t> liveAfterFirstFrame;
  std::optional<std::uint64_t> liveAfterLastFrame;
  double wrappersPerFrame = 0;
};

// Formats with a fixed count of decimals, so fixed(16.6667, 2) gives 16.67. snprintf truncates
// rather than writing past the buffer.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Converts nanoseconds to microseconds with two decimals, so 1234567 gives 1234.57 us.
std::string microseconds(std::uint64_t nanoseconds) {
  return fixed(static_cast<double>(nanoseconds) / 1000.0, 2) + " us";
}

void printText(std::ostream& out, const Profile& found) {
  // With no scene file, the header names the default scene instead of a path.
  out << found.shownPlugin << " over "
      << (found.scene ? shownSceneName(*found.scene) : "the default scene") << ", " << found.frames
      << " frame(s)\n"
      << "time per frame: median " << microseconds(found.times.median) << ", 99th percentile "
      << microseconds(found.times.p99) << ", worst " << microseconds(found.times.worst) << "\n"
      << "SDK calls per frame: " << fixed(found.callsPerFrame, 1) << "\n"
      << "allocations per frame in the plugin's calls: "
      << (found.allocationsPerFrame ? fixed(*found.allocationsPerFrame, 1)
                                    : "not counted in this build")
      << "\n"
      << "live bytes after the first frame, after the last: "
      << (found.liveAfterFirstFrame ? std::to_string(*found.liveAfterFirstFrame) + ", " +
                                          std::to_string(*found.liveAfterLastFrame)
                                    : "not counted in this build")
      << "\n"
      << "wrappers made per frame: " << fixed(found.wrappersPerFrame, 1) << "\n"
      << "share of a frame's time budget (median, 99th percentile, worst):\n";
  // Prints one line per rate, with its budget in milliseconds first, so 60 Hz shows 1000 / 60 =
  // 16.67 ms.
  for (const unsigned hertz : kDisplayRates) {
    out << "  " << hertz << " Hz (" << fixed(1000.0 / hertz, 2)
        << " ms): " << fixed(budgetPercent(found.times.median, hertz), 2) << "%, "
        << fixed(budgetPercent(found.times.p99, hertz), 2) << "%, "
        << fixed(budgetPercent(found.times.worst, hertz), 2) << "%\n";
  }
}

void printJson(std::ostream& out, const Profile& found) {
  using Json = nlohmann::ordered_json;
  // ordered_json keeps the keys in the order they are set here, and a figure not counted in this
  // build becomes null.
  Json report;
  report["plugin"] = found.plugin;
  report["scene"] = found.scene ? *found.scene : "the default scene";
  report["frames"] = found.frames;
  report["nanosecondsPerFrame"] = {
      {"median", found.times.median}, {"p99", found.times.p99}, {"worst", found.times.worst}};
  report["sdkCallsPerFrame"] = found.callsPerFrame;
  report["allocationsPerFrame"] =
      found.allocationsPerFrame ? Json(*found.allocationsPerFrame) : Json();
  report["liveBytes"] = found.liveAfterFirstFrame
                            ? Json{{"afterFirstFrame", *found.liveAfterFirstFrame},
                                   {"afterLastFrame", *found.liveAfterLastFrame}}
                            : Json();
  report["wrappersPerFrame"] = found.wrappersPerFrame;
  // A reference into report, so the per-rate entries such as 60Hz are added under budgetPercent.
  Json& budget = report["budgetPercent"];
  for (const unsigned hertz : kDisplayRates) {
    budget[std::to_string(hertz) + "Hz"] = {{"median", budgetPercent(found.times.median, hertz)},
                                            {"p99", budgetPercent(found.times.p99, hertz)},
                                            {"worst", budgetPercent(found.times.worst, hertz)}};
  }
  out << jsonText(report) << "\n";
}

}  // namespace

int profile(const ProfileOptions& options) {
  // Whatever the module prints stays out of the report.
  std::ostream& out = takeStandardOutput();
  const scene::ReplayScene scene =
      options.sceneFile ? readSceneFile(*options.sceneFile) : scene::defaultScene();
  // An explicit count wins even when it is below the scene's length. Otherwise it is the larger of
  // kProfileFrames and the replay's frames, so a 1500-frame timeline gives 1500.
  const std::uint64_t frames =
      options.frames.value_or(std::max(kProfileFrames, scene::framesOfReplay(scene)));

  // Counted before the module loads, for refuseThreadsLeftRunning to compare against once the
  // session is over.
  const std::size_t threadsBefore = platform::threadCount();
  LoadedModule module(options.plugin);
  FrameMeter meter(frames);
  std::optional<std::uint64_t> liveAfterFirstFrame;
  std::optional<std::uint64_t> liveAfterLastFrame;
  {
    // Scoped so that the playback and the session are destroyed before the checks for threads and
    // processes left running.
    scene::ReplayPlayback playback(scene);
    // The session starts on the scene of timeline frame 1, the first frame the loop shows.
    PluginSession session(module, playback.at(1).scene, scene.canvas);
    session.keepCallLog(false);
    DiscardingSink sink;
    for (std::uint64_t k = 0; k < frames; ++k) {
      // Every frame starts from the scene as it stands then, shown before
      // the clock starts; its car list changes within it as the scene says.
      const scene::SceneAtFrame& current = playback.at(k + 1);
      session.show(current.scene);
      scene::CarListChanger changer(current.carChanges);
      try {
        // The meter is the draw watch, and the car list changer is passed only when this frame has
        // car changes.
        session.drawInto(sink, current.carChanges.empty() ? nullptr : &changer, &meter);
      } catch (...) {
        // Any exception becomes a ModuleFault naming the module, the frame phase with k, and what
        // was thrown.
        throw ModuleFault(module.shownPath() + ": " + phaseText(Phase::Frame, k) + " threw " +
                          describeCurrentException());
      }
      // Read with the plugin still loaded, before the session ends.
      if (k == 0) liveAfterFirstFrame = liveBytes();
      // With a single frame, k is both 0 and frames - 1, so both readings come from the same
      // frame.
      if (k + 1 == frames) liveAfterLastFrame = liveBytes();
    }
    session.end();
  }
  refuseThreadsLeftRunning(module, threadsBefore);
  refuseProcessesLeftRunning(module.shownPath());

  Profile found;
  found.plugin = module.path();
  found.shownPlugin = module.shownPath();
  found.scene = options.sceneFile;
  found.frames = frames;
  // The times are moved out. frameTimes throws when there are none, which a count of at least one
  // frame rules out.
  found.times = frameTimes(std::move(meter.nanoseconds));
  // Divides a total over the run by the frame count, so 2500 calls over 1000 frames give 2.5.
  const auto perFrame = [&](std::uint64_t total) {
    return static_cast<double>(total) / static_cast<double>(frames);
  };
  found.callsPerFrame = perFrame(meter.calls);
  // Asked again, so that the allocation figure stays empty in a build that does not count
  // allocations.
  if (allocationCount()) found.allocationsPerFrame = perFrame(meter.allocations);
  found.liveAfterFirstFrame = liveAfterFirstFrame;
  found.liveAfterLastFrame = liveAfterLastFrame;
  found.wrappersPerFrame = perFrame(meter.wrappers);
  if (options.json) {
    printJson(out, found);
  } else {
    printText(out, found);
  }
  finishStandardOutput();
  return 0;
}

}  // namespace quillmark::host

#include "host/run/run_command.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/crash/crash_reporter.h"
#include "host/crash/thrown.h"
#include "host/input/scene_file.h"
#include "host/module/module_loader.h"
#include "host/module/processes.h"
#include "host/module/threads.h"
#include "host/output/output_files.h"
#include "host/output/pending_files.h"
#include "host/output/progress_line.h"
#include "host/output/shown_name.h"
#include "host/output/standard_output.h"
#include "host/phases/phases.h"
#include "host/platform/process.h"
#include "host/render/contact_sheet.h"
#include "host/render/png_renderer.h"
#include "host/render/trace_writer.h"
#include "host/session/plugin_session.h"
#include "host/wrapper_names/wrapper_names.h"
#include "pluginsdk/host/wrapper_audit.h"
#include "scene/default_scene.h"

namespace quillmark::host {

namespace {

using Clock = std::chrono::steady_clock;

// "frame K of N" on a terminal, once a run has taken more than a moment.
class FrameProgress {
 public:
  explicit FrameProgress(std::uint64_t frames) : frames_(frames) {}
  void at(std::uint64_t frame) {
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - shown_ < std::chrono::milliseconds(100))
      return;
    shown_ = now;
    line_.show("frame " + std::to_string(frame + 1) + " of " + std::to_string(frames_));
  }

 private:
  std::uint64_t frames_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point shown_{};
  ProgressLine line_;
};

// The line that names the frames a full sheet leaves out.
std::string sheetLeftOutNote(const std::string& path, const ContactSheet& sheet) {
  std::string frames;
  for (const std::uint64_t frame : sheet.leftOut()) {
    frames += (frames.empty() ? "" : ", ") + std::to_string(frame);
  }
  return "quillmark-host: " + shownName(path) + ": the sheet shows the first " +
         std::to_string(kMostSheetTiles) +
         " frames where the drawing changed; it also changed in frame(s) " + frames + "\n";
}

}  // namespace

int run(const RunOptions& options) {
  // Whatever the module prints stays out of the trace and the program's
  // own output.
  std::ostream& out = takeStandardOutput();
  // A crash in the module leaves no half-written file beside the user's
  // (nor does an interrupt: OutputFiles sees to that).
  setCrashCleanup(&removePendingFiles);
  // Every output resolved, and checked against the inputs and each other,
  // before anything is read or loaded: a run cannot end by writing over
  // what it read, nor fail on an output only after it has run.
  OutputFiles outputs;
  std::optional<TraceWriter> trace;
  if (options.tracePath) trace.emplace(outputs.add("--trace", *options.tracePath));
  std::ostream* picture = options.pngPath ? &outputs.add("--png", *options.pngPath) : nullptr;
  std::ostream* sheetFile =
      options.sheetPath ? &outputs.add("--sheet", *options.sheetPath) : nullptr;
  outputs.refuseInput("--plugin", options.plugin);
  if (options.sceneFile) outputs.refuseInput("--scene", *options.sceneFile);
  const scene::ReplayScene scene =
      options.sceneFile ? readSceneFile(*options.sceneFile) : scene::defaultScene();

  const std::uint64_t frames = options.frames.value_or(scene::framesOfReplay(scene));

  const std::size_t threadsBefore = platform::threadCount();
  const pluginsdk::host::WrapperAudit audit;
  std::optional<LoadedModule> module(std::in_place, options.plugin);
  canvas::RecordedFrame last;
  std::optional<ContactSheet> sheet;
  if (options.sheetPath) sheet.emplace();
  {
    scene::ReplayPlayback playback(scene);
    PluginSession session(*module, playback.at(1).scene, scene.canvas);
    // Nothing here reads the call log, nor the queries unless asked to.
    session.keepCallLog(false);
    session.recordQueries(options.withCalls);
    FrameProgress progress(frames);
    for (std::uint64_t k = 0; k < frames; ++k) {
      progress.at(k);
      // Trace frames count from 0, the timeline's from 1.
      const scene::SceneAtFrame& current = playback.at(k + 1);
      // Every frame starts from the scene as it stands then, the car list
      // changing within it as the scene says.
      try {
        last = session.drawScene(current.scene, current.carChanges, std::move(last));
      } catch (const HostOutOfMemory&) {
        throw;  // the host's own failure, not the module's
      } catch (...) {
        // The session's destructor takes the plugin down, whatever that
        // throws in turn; the first throw is the one told.
        throw ModuleFault(module->shownPath() + ": " + phaseText(Phase::Frame, k) + " threw " +
                          describeCurrentException());
      }
      if (trace) trace->writeFrame(k, last, options.withCalls);
      if (sheet) sheet->offer(k + 1, last);
    }
    session.end();
  }
  // Named while the module that made them is still loaded, to name its code.
  const std::vector<std::string> wrapperProblems = wrapperFaults(audit);
  const std::string shownModule = module->shownPath();
  // A misused call crashes the game: the run fails with it, and nothing
  // drawn after it is worth writing.
  if (const auto misuse = audit.misuse())
    throw ModuleFault(shownModule + ": " + misuseSentence(*misuse));
  // A thread the module left running fails the run; the module stays loaded.
  refuseThreadsLeftRunning(*module, threadsBefore);
  // Unloaded before anything is written: whatever its unloading does (a
  // crash, an exit), no output has been put in place yet.
  const std::size_t registeredAtUnload = module->unload();
  module.reset();
  // Whatever it started is ended before anything is written.
  refuseProcessesLeftRunning(shownModule);
  if (registeredAtUnload > 0) {
    throw ModuleFault(shownModule + ": " + std::to_string(registeredAtUnload) +
                      " drawable(s) registered while the module was unloaded, never called");
  }

  if (!options.tracePath && !options.pngPath && !options.sheetPath)
    writeTraceFrame(out, frames - 1, last, options.withCalls);
  // What the pictures could not show as called, and the frames a full sheet
  // left out, are told once the pictures are written; what cannot be made of
  // them at all fails the run, naming the file.
  std::vector<std::string> pictureNotes;
  const auto draw = [&pictureNotes](const std::string& path, auto render) {
    try {
      for (const std::string& sentence : render().sentences())
        pictureNotes.push_back("quillmark-host: " + shownName(path) + ": " + sentence + "\n");
    } catch (const std::runtime_error& error) {
      throw OutputError(shownName(path) + ": " + error.what());
    }
  };
  if (picture) draw(*options.pngPath, [&] { return renderPng(last, *picture); });
  if (sheet) {
    draw(*options.sheetPath, [&] { return renderSheet(sheet->tiles(), *sheetFile); });
    if (!sheet->leftOut().empty())
      pictureNotes.push_back(sheetLeftOutNote(*options.sheetPath, *sheet));
  }
  if (trace) trace->flush();
  outputs.commit();
  for (const std::string& note : pictureNotes) std::cerr << note;
  finishStandardOutput();
  // What was drawn is written; the wrappers the plugin mishandled fail the run.
  for (const std::string& problem : wrapperProblems) {
    std::cerr << "quillmark-host: " << shownModule << ": " << problem << "\n";
  }
  return wrapperProblems.empty() ? 0 : 1;
}

}  // namespace quillmark::host

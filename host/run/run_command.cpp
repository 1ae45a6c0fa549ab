#include "run_command.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "module_loader.h"
#include "plugin_session.h"
#include "png_renderer.h"
#include "scene_reader.h"
#include "trace_writer.h"

namespace quillmark::host {

int run(const RunOptions& options) {
  const SceneFile scene = options.sceneFile ? readSceneFile(*options.sceneFile) : defaultScene();

  std::ofstream traceFile;
  std::ostream* trace = nullptr;
  if (options.tracePath) {
    if (*options.tracePath == "-") {
      trace = &std::cout;
    } else {
      traceFile.open(*options.tracePath, std::ios::binary);
      if (!traceFile)
        throw std::runtime_error(*options.tracePath + ": cannot write the trace file");
      trace = &traceFile;
    }
  }

  const LoadedModule module(options.plugin);
  canvas::RecordedFrame last;
  {
    PluginSession session(module, scene.scene, {scene.canvasWidth, scene.canvasHeight});
    for (std::uint64_t k = 0; k < options.frames; ++k) {
      // The car list changes as the file says within each frame, from the
      // list the file starts with.
      session.showScene(scene.scene);
      reference::CarListChanger changer(scene.carChanges);
      last = session.drawFrame(&changer);
      if (trace != nullptr) writeTraceFrame(*trace, k, last, options.withCalls);
    }
    session.end();
  }
  if (!options.tracePath && !options.pngPath)
    writeTraceFrame(std::cout, options.frames - 1, last, options.withCalls);
  if (options.pngPath) renderPng(last, *options.pngPath);
  if (trace != nullptr) trace->flush();
  if (trace == &traceFile && !traceFile) {
    throw std::runtime_error(*options.tracePath + ": could not write the whole trace");
  }
  return 0;
}

}  // namespace quillmark::host

// quillmark-host run: loads a module, draws frames of a scene, and writes
// what it drew as a trace and a picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillmark::host {

struct RunOptions {
  std::string plugin;                    // the module file
  std::optional<std::string> sceneFile;  // absent: the default scene
  std::optional<std::uint64_t> frames;   // at least one; absent: as many as the
                                         // scene's timeline runs
  std::optional<std::string> tracePath;  // "-": standard output
  bool withCalls = false;                // queries in the trace too
  std::optional<std::string> pngPath;    // the last frame as a picture
  std::optional<std::string> sheetPath;  // the frames where the drawing changed, one picture
};

// Runs the module; returns the exit status. Bad input throws SceneError or
// ModuleError; what the module throws, ModuleFault; a failure to write,
// OutputError; a thread it left running, ModuleStillRunning. No output file is touched unless the
// run succeeds.
int run(const RunOptions& options);

}  // namespace quillmark::host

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
  std::uint64_t frames = 1;              // at least one
  std::optional<std::string> tracePath;  // "-": standard output
  bool withCalls = false;                // queries in the trace too
  std::optional<std::string> pngPath;    // the last frame as a picture
};

// Runs the module; returns the exit status. Bad input throws SceneError or
// ModuleError; a failure to write throws std::runtime_error.
int run(const RunOptions& options);

}  // namespace quillmark::host

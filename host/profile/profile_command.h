// quillmark-host profile: what a module's plugin costs a frame over a scene,
// the host's own recording and writing kept out of the figures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillmark::host {

// The frames a profile measures unless told otherwise (or as many as the
// scene's timeline runs, when that is more): enough for a 99th percentile
// that one slow frame does not decide.
inline constexpr std::uint64_t kProfileFrames = 1000;

struct ProfileOptions {
  std::string plugin;                    // the module file
  std::optional<std::string> sceneFile;  // absent: the default scene
  std::optional<std::uint64_t> frames;   // at least one; absent: see kProfileFrames
  bool json = false;                     // one JSON object instead of the text
};

// Draws the frames, each into a sink that keeps nothing, timing only the
// plugin's drawables and counting its SDK calls, the allocations made while
// they run and the wrappers made; prints what it found. Returns the exit
// status; throws as run does (SceneError, ModuleError, ModuleFault,
// ModuleStillRunning, OutputError).
int profile(const ProfileOptions& options);

}  // namespace quillmark::host

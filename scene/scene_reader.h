// Scene files: JSON text read into a replay scene. Reads from a string and a
// name so that anything (the program, tests, a fuzzer) can drive it without
// files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "scene/replay_scene.h"

namespace quillmark::scene {

// A scene that cannot be used. The message is one line naming the text, the
// key path and, for text that is not JSON, the line and column.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The handle a scene's player id becomes: every id the file names, in its
// `players` object or a timeline entry's, sorted and numbered from 1, so
// that a player has one handle for the whole replay.
inline constexpr std::uint64_t kFirstPlayerHandle = 1;
// A handle naming no player, for a view target or driver that names none: the
// highest a handle may be, which numbering from 1 never reaches.
inline constexpr std::uint64_t kNoPlayerHandle =
    (std::uint64_t{1} << pluginsdk::host::kPlayerHandleBits) - 1;

// The most bytes a scene may hold. Scenes are a few kilobytes; this is far
// above any real one and far below what would strain the machine.
inline constexpr std::size_t kMaxSceneBytes = std::size_t{16} << 20;
// The deepest arrays and objects may nest in a scene (a real one nests 4).
inline constexpr std::size_t kMaxSceneDepth = 64;

// What a scene may hold. A real replay has at most eight cars and players
// and names of a few dozen bytes; these are far above that, and they bound
// the memory a scene takes to read and to run (docs/performance.md): a
// frame draws at most a panel a car, and a parsed value costs tens of times
// its text.
inline constexpr std::size_t kMostSceneValues = 250'000;  // JSON values of any kind
inline constexpr std::size_t kMostCars = 1024;            // in one car list
inline constexpr std::size_t kMostCarListChanges = 1024;  // in one event's `changes`
inline constexpr std::size_t kMostPlayers = 1024;         // ids the whole scene names
inline constexpr std::size_t kMostNameBytes = 8192;       // in a player's id or name
inline constexpr std::size_t kMostTimelineEntries = 50'000;

// Reads scene text; `name` is what errors call it, shown as given (one line:
// a host shows a file's name with shownName first). A key the text leaves
// out is the default scene's; a timeline changes the scene from given frames
// on (see ReplayScene). A key given twice in one object is an error,
// and "-0" is negative zero as "-0.0" is. Running out of memory is a
// SceneError too. Throws SceneError.
ReplayScene readScene(std::string_view text, std::string_view name);

}  // namespace quillmark::scene

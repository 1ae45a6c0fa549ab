// Replay scenes for the host stand-in: the built-in default and the JSON
// scene files users write. Reads from a string and a name so that anything
// (the program, tests, a fuzzer) can drive it without files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pluginsdk/host/world.h"
#include "reference/car_list_changes.h"

namespace quillmark::host {

// A scene that cannot be used. The message is one line naming the file, the
// key path and, for text that is not JSON, the line and column.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SceneFile {
  pluginsdk::host::Scene scene;
  // How the event's car list changes while a pass runs (the file's
  // event.changes); a host applies them afresh to each frame.
  reference::CarListChanges carChanges;
  int canvasWidth = 1920;  // the picture's size, canvas units
  int canvasHeight = 1080;
};

// A 3-versus-3 replay, six cars, the camera viewing "Ada".
SceneFile defaultScene();

// The handle a scene's player id becomes: ids in the order of the file's
// `players` object (which is sorted), numbered from 1.
inline constexpr std::uint64_t kFirstPlayerHandle = 1;
// A handle naming no player, for a view target or driver that names none.
inline constexpr std::uint64_t kNoPlayerHandle = (std::uint64_t{1} << 56) - 1;

// The most bytes a scene may hold. Scenes are a few kilobytes; this is far
// above any real one and far below what would strain the machine.
inline constexpr std::size_t kMaxSceneBytes = std::size_t{16} << 20;
// The deepest arrays and objects may nest in a scene (a real one nests 4).
inline constexpr std::size_t kMaxSceneDepth = 64;

// Reads scene text; `name` is what errors call it. A key given twice in one
// object is an error, and "-0" is negative zero as "-0.0" is. Running out
// of memory is a SceneError too. Throws SceneError.
SceneFile readScene(std::string_view text, std::string_view name);
// Reads a scene file, or standard input for "-" (called "standard input" in
// errors). Only a regular file is read: a directory, FIFO or device is
// refused without being opened. More than kMaxSceneBytes is refused once
// read past, whether or not the file said its size. Throws SceneError.
SceneFile readSceneFile(const std::filesystem::path& path);

}  // namespace quillmark::host

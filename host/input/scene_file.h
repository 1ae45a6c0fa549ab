// Scene files on disk: read into a replay scene and written from one, the
// file handling the program's own (which files it reads, how it replaces
// one); the format is the scene library's.
#pragma once

#include <filesystem>
#include <string>

#include "scene/replay_scene.h"

namespace quillmark::host {

// A scene file's name as the program shows it: "standard input" for "-".
std::string shownSceneName(const std::filesystem::path& path);

// Reads a scene file, or standard input for "-" (called "standard input" in
// errors). Only a regular file is read: a directory, FIFO or device is
// refused without being opened. More than scene::kMaxSceneBytes is refused
// once read past, whether or not the file said its size. Throws
// scene::SceneError.
scene::ReplayScene readSceneFile(const std::filesystem::path& path);

// Writes the scene's text to `path` whole or not at all (an OutputFiles).
// Throws OutputRefused or OutputError naming the file.
void writeSceneFile(const scene::ReplayScene& replay, const std::filesystem::path& path);

}  // namespace quillmark::host

/*
 * Loads a scene from a named file, or from standard input for "-", by reading it in pieces through
 * InputFile and handing the text to scene::readScene. Writes a scene by turning it into text and
 * committing it through OutputFiles. Any failure while reading, whether from the file's kind, the
 * system or memory, becomes a one-line scene::SceneError that begins with shownSceneName.
 */
#include "host/input/scene_file.h"

#include <new>
#include <string>

#include "host/input/input_file.h"
#include "host/output/output_files.h"
#include "host/output/shown_name.h"
#include "host/output/standard_output.h"
#include "scene/scene_reader.h"
#include "scene/scene_writer.h"

namespace quillmark::host {

std::string shownSceneName(const std::filesystem::path& path) {
  return shownName(path == "-" ? "standard input" : path.string());
}

scene::ReplayScene readSceneFile(const std::filesystem::path& path) {
  const bool standardInput = path == "-";
  const std::string name = shownSceneName(path);
  std::string text;
  try {
    InputFile file = standardInput ? InputFile::standardInput() : InputFile(path.string());
    // In pieces, and the size checked after each: a file that grows while it
    // is read, or standard input, stops at the limit as a large file does.
    constexpr std::size_t kPiece = 64 * 1024;
    // Each pass grows text by 64 KiB, reads into that room and shrinks it back to what arrived, so
    // a read of 100 bytes adds 100. The loop ends at end of input, or once text is past
    // kMaxSceneBytes, which leaves an over-long text for scene::readScene.
    while (text.size() <= scene::kMaxSceneBytes) {
      const std::size_t before = text.size();
      text.resize(before + kPiece);
      const std::size_t got = file.read(text.data() + before, kPiece);
      text.resize(before + got);
      if (got == 0) break;
    }
  } catch (const InputFileError& error) {
    // A System error breaks out to the general message after the switch, which carries the
    // system's reason.
    switch (error.kind()) {
      case InputFileError::Kind::NotFound:
        throw scene::SceneError(name + ": no such scene file");
      case InputFileError::Kind::NotAFile:
        throw scene::SceneError(name + ": " + error.what() + ", not a scene file");
      case InputFileError::Kind::System:
        break;
    }
    throw scene::SceneError(name + ": cannot read the scene file: " + error.what());
  } catch (const std::bad_alloc&) {
    throw scene::SceneError(name + ": out of memory reading the scene");
  }
  return scene::readScene(text, name);
}

void writeSceneFile(const scene::ReplayScene& replay, const std::filesystem::path& path) {
  const std::string text = scene::sceneText(replay);
  OutputFiles file;
  file.add("scene file", path.string()) << text;
  file.commit();
}

}  // namespace quillmark::host

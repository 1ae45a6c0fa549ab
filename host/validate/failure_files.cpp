#include "failure_files.h"

#include <stdexcept>
#include <system_error>

#include "png_renderer.h"
#include "scene_writer.h"

namespace quillmark::host {

namespace {

// The picture drawn beside its final name, then renamed into place.
void writePicture(const canvas::RecordedFrame& frame, const std::filesystem::path& path) {
  std::filesystem::path partial = path;
  partial += ".partial";
  renderPng(frame, partial.string());
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::filesystem::remove(partial, error);
    throw std::runtime_error(path.string() + ": cannot write the picture");
  }
}

}  // namespace

FailureFiles writeFailureFiles(const std::filesystem::path& folder, const std::string& stem,
                               const SceneFile& scene, const canvas::RecordedFrame& expected,
                               const canvas::RecordedFrame& drawn) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw std::runtime_error(folder.string() + ": cannot make the folder: " + error.message());
  FailureFiles files;
  const std::filesystem::path scenePath = folder / (stem + ".scene.json");
  writeSceneFile(scene, scenePath);
  files.sceneFile = scenePath.string();
  if (writesPictures()) {
    for (const auto& [frame, suffix] :
         {std::pair{&expected, ".expected.png"}, std::pair{&drawn, ".drawn.png"}}) {
      const std::filesystem::path picture = folder / (stem + suffix);
      writePicture(*frame, picture);
      files.pictures.push_back(picture.string());
    }
  }
  return files;
}

}  // namespace quillmark::host

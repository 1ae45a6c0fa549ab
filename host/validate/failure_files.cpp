#include "host/validate/failure_files.h"

#include <stdexcept>
#include <system_error>

#include "host/output/replaced_file.h"
#include "host/output/shown_name.h"
#include "host/render/png_renderer.h"
#include "host/session/scene_file.h"

namespace quillmark::host {

namespace {

// The picture, whole or not at all.
void writePicture(const canvas::RecordedFrame& frame, const std::filesystem::path& path) {
  ReplacedFile picture(path.string());
  renderPng(frame, picture.path());
  picture.commit();
}

}  // namespace

FailureFiles writeFailureFiles(const std::filesystem::path& folder, const std::string& stem,
                               const scene::ReplayScene& scene,
                               const canvas::RecordedFrame& expected,
                               const canvas::RecordedFrame& drawn) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw std::runtime_error(shownName(folder.string()) +
                             ": cannot make the folder: " + error.message());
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

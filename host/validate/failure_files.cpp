#include "host/validate/failure_files.h"

#include <stdexcept>
#include <system_error>

#include "host/output/output_files.h"
#include "host/output/shown_name.h"
#include "host/platform/path_form.h"
#include "host/render/png_renderer.h"
#include "scene/scene_writer.h"

namespace quillmark::host {

FailureFiles writeFailureFiles(const std::filesystem::path& folder, const std::string& stem,
                               const scene::ReplayScene& scene,
                               const canvas::RecordedFrame* expected,
                               const canvas::RecordedFrame* drawn) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw std::runtime_error(shownName(folder.string()) +
                             ": cannot make the folder: " + error.message());
  // The scene and its pictures together, or none of them.
  OutputFiles outputs;
  FailureFiles files;
  // Named in the system's one form: a folder given as "/tmp/x" under Wine
  // would otherwise print as "/tmp/x\stem.scene.json".
  const auto fileIn = [&](const std::string& name) {
    return platform::systemPath((folder / name).string());
  };
  files.sceneFile = fileIn(stem + ".scene.json");
  outputs.add("the scene", files.sceneFile) << scene::sceneText(scene);
  for (const auto& [frame, suffix] :
       {std::pair{expected, ".expected.png"}, std::pair{drawn, ".drawn.png"}}) {
    if (frame == nullptr) continue;
    files.pictures.push_back(fileIn(stem + suffix));
    renderPng(*frame, outputs.add("a picture", files.pictures.back()));
  }
  outputs.commit();
  return files;
}

}  // namespace quillmark::host

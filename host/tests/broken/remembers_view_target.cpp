// Broken on purpose: Quillmark's own panel, drawn only while the camera views
// the first player it ever saw viewed. Each scene alone draws as Quillmark
// does from a fresh start; once the view target switches, it draws nothing
// where the panel belongs. It fails only the checks that compare every frame
// with the reference.
#include <cstdint>
#include <optional>

#include "Quillmark/Quillmark.h"
#include "pluginsdk/plugin_descriptor.h"
#include "pluginsdk/plugin_entry.h"
#include "pluginsdk/wrappers.h"

namespace {
class RemembersViewTarget final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    globalManagerHandle = managerHandle;
    panel_.gameHandle = gameHandle;
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) {
      if (viewsTheFirstTarget()) panel_.renderSettings(canvas);
    });
  }

 private:
  bool viewsTheFirstTarget() {
    const CameraWrapper camera = gameHandle->GetCamera();
    if (camera.IsNull()) return true;
    const std::uint64_t target = camera.GetViewTarget().PriHandle;
    if (!first_) first_ = target;
    return *first_ == target;
  }

  Quillmark panel_;
  std::optional<std::uint64_t> first_;  // the view target of the first frame with a camera
};
}  // namespace

// Quillmark.cpp defines pluginInstance, so the entry points are spelled out.
extern "C" {
PLUGIN_EXPORT std::uintptr_t getPlugin();
PLUGIN_EXPORT void deleteMe();
PLUGIN_EXPORT extern const PluginDescriptor exports;
}

extern "C" const PluginDescriptor exports = {
    kPluginApiBuild, 0,    __FILE__, "Quillmark", "RemembersViewTarget",
    "0.0.0.1",       0x10, 0,        &getPlugin,  &deleteMe,
};

PLUGINSDK_ENTRY_POINTS_DEFINED;

std::uintptr_t getPlugin() {
  return pluginsdk::entry::makeOnFirstUse<RemembersViewTarget>(pluginInstance);
}

void deleteMe() { pluginsdk::entry::release(pluginInstance); }

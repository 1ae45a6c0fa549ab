// Broken on purpose: the plugin's destructor registers a drawable, after the
// host has dropped those the plugin registered; called once the module is
// unloaded, or merely destroyed at exit, its code would be gone.
#include "pluginsdk/plugin_entry.h"

namespace {
class RegistersInDestructor final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  ~RegistersInDestructor() {
    if (gameHandle)
      gameHandle->RegisterDrawable([](CanvasWrapper canvas) {
        canvas.DrawString("from the destructor", 1, 1, false, false);
      });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(RegistersInDestructor, "RegistersInDestructor", "0.0.0.1", 0x10);

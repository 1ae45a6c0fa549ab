// Broken on purpose: a static destructor of the module registers a drawable
// as the module is unloaded; called later, or merely destroyed at exit, its
// code would be gone.
#include "pluginsdk/plugin_entry.h"

namespace {
class RegistersAtUnload final : public BakkesMod::Plugin::BakkesModPlugin {};

struct RegisterOnTheWayOut {
  ~RegisterOnTheWayOut() {
    GameWrapper game;
    game.RegisterDrawable([](CanvasWrapper canvas) {
      canvas.DrawString("from a static destructor", 1, 1, false, false);
    });
  }
} registerOnTheWayOut;
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(RegistersAtUnload, "RegistersAtUnload", "0.0.0.1", 0x10);

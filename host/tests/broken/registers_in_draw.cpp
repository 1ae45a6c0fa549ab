// Hostile on purpose: every drawable registers another each time it draws,
// so drawing until none is left would never end. Each draws its number, so
// a trace shows which ran in which frame. Capped, so that a host drawing the
// newly registered ones in the same frame fails a test instead of hanging it.
#include <string>

#include "pluginsdk/plugin_entry.h"

namespace {
constexpr int kMostDrawables = 1000;
int registered = 0;

class RegistersInDraw final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override { addDrawable(); }

 private:
  void addDrawable() {
    const int number = registered++;
    gameHandle->RegisterDrawable([this, number](CanvasWrapper canvas) {
      canvas.DrawString("drawable " + std::to_string(number), 1, 1, false, false);
      if (registered < kMostDrawables) addDrawable();
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(RegistersInDraw, "RegistersInDraw", "0.0.0.1", 0x10);

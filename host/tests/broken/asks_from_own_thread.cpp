// Broken on purpose: asks the game from a thread of its own, started and
// joined within each pass. The simulated world would answer; the game's
// objects are not thread-safe.
#include <thread>

#include "pluginsdk/plugin_entry.h"

namespace {
class AsksFromOwnThread final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([this](CanvasWrapper canvas) { draw(canvas); });
  }

 private:
  void draw(CanvasWrapper& canvas) {
    bool inReplay = false;
    std::thread asker([&] { inReplay = gameHandle->IsInReplay(); });
    asker.join();
    canvas.SetPosition({10, 10});
    canvas.DrawString(inReplay ? "replay" : "no replay", 1.0f, 1.0f, false, false);
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(AsksFromOwnThread, "AsksFromOwnThread", "0.0.0.1", 0x10);

// Broken on purpose: a thread the module starts ends the whole process,
// successfully, by calling exit while the host's own thread is elsewhere
// (here held in the first frame, which waits for the end).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "pluginsdk/plugin_entry.h"

namespace {

std::atomic<bool> drawing{false};

class ExitsFromThread final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    std::thread([] {
      while (!drawing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::exit(0);
    }).detach();
    gameHandle->RegisterDrawable([](CanvasWrapper) {
      drawing = true;
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    });
  }
};

}  // namespace

PLUGINSDK_DEFINE_PLUGIN(ExitsFromThread, "ExitsFromThread", "0.0.0.1", 0x10);

// Broken on purpose: in its first frame, sends the process the signal whose
// number the environment's QUILLMARK_SIGNAL holds, as a module that uses
// signals of its own, or writes to a pipe nobody reads, might.
#include <csignal>
#include <cstdlib>

#include "pluginsdk/plugin_entry.h"

namespace {
class SignalsInDraw final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([](CanvasWrapper) {
      const char* number = std::getenv("QUILLMARK_SIGNAL");
      if (number != nullptr) std::raise(std::atoi(number));
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(SignalsInDraw, "SignalsInDraw", "0.0.0.1", 0x10);

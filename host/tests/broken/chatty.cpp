// Broken on purpose: prints to standard output while it draws, through both
// the C and the C++ library, and draws nothing; validate's report must stay
// whole and readable all the same.
#include <cstdio>
#include <iostream>

#include "pluginsdk/plugin_entry.h"

namespace {
class Chatty final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([](CanvasWrapper) {
      std::printf("chatty: printf while drawing {\"checks\": [\n");
      std::fflush(stdout);
      std::cout << "chatty: cout while drawing" << std::endl;
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(Chatty, "Chatty", "0.0.0.1", 0x10);

// Broken on purpose: prints to standard output while it draws, through both
// the C and the C++ library, and draws nothing; validate's report must stay
// whole and readable all the same.
#include <cstdio>
#include <iostream>

#include "test_module.h"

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

QUILLMARK_TEST_MODULE(Chatty, kPluginApiBuild);

// Broken on purpose: writes through a null pointer in its draw pass, which
// is a segmentation fault on Linux and an access violation on Windows.
#include <cstdint>

#include "pluginsdk/plugin_entry.h"

namespace {
// Read at run time, so that the compiler cannot see the pointer is null.
volatile std::uintptr_t nowhere = 0;

class CrashesInDraw final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable(
        [](CanvasWrapper) { *reinterpret_cast<volatile int*>(nowhere) = 1; });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(CrashesInDraw, "CrashesInDraw", "0.0.0.1", 0x10);

// Broken on purpose: onLoad writes through a null pointer.
#include <cstdint>

#include "pluginsdk/plugin_entry.h"

namespace {
// Read at run time, so that the compiler cannot see the pointer is null.
volatile std::uintptr_t nowhere = 0;

class CrashesInOnLoad final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override { *reinterpret_cast<volatile int*>(nowhere) = 1; }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(CrashesInOnLoad, "CrashesInOnLoad", "0.0.0.1", 0x10);

// Broken on purpose: onLoad throws an int, which is no std::exception.
#include "test_module.h"

namespace {
class ThrowsInOnLoad final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override { throw 42; }
};
}  // namespace

QUILLMARK_TEST_MODULE(ThrowsInOnLoad, kPluginApiBuild);

// Broken on purpose: onUnload throws a standard exception.
#include <stdexcept>

#include "test_module.h"

namespace {
class ThrowsInOnUnload final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onUnload() override { throw std::runtime_error("unload went wrong"); }
};
}  // namespace

QUILLMARK_TEST_MODULE(ThrowsInOnUnload, kPluginApiBuild);

// Broken on purpose: built without the plugin base class's out-of-line
// members (sdk/plugin/BakkesModPlugin.cpp), so the module needs symbols no
// library gives it and the loader refuses it.
#include "test_module.h"

namespace {
class LacksBaseClass final : public BakkesMod::Plugin::BakkesModPlugin {};
}  // namespace

QUILLMARK_TEST_MODULE(LacksBaseClass, kPluginApiBuild);

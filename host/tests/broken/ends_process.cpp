// Broken on purpose: ends the whole process, with status 0, by calling
// QUILLMARK_ENDING (exit or quick_exit) in one phase, QUILLMARK_ENDS_IN, of
// those the host calls it in. The build makes one module of each it tests.
#include <cstdlib>

#include "pluginsdk/plugin_entry.h"

namespace {

enum class In { Load, CreateEntry, OnLoad, Frame, OnUnload, DeleteEntry, Unload };
constexpr In kEndsIn = In::QUILLMARK_ENDS_IN;

void endIn(In phase) {
  if (phase == kEndsIn) std::QUILLMARK_ENDING(0);
}

// Made as the loader maps the module, destroyed as it unmaps it.
struct Static {
  Static() { endIn(In::Load); }
  ~Static() { endIn(In::Unload); }
} atLoadAndUnload;

class EndsProcess final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  EndsProcess() { endIn(In::CreateEntry); }
  ~EndsProcess() { endIn(In::DeleteEntry); }
  void onLoad() override {
    endIn(In::OnLoad);
    gameHandle->RegisterDrawable([](CanvasWrapper) { endIn(In::Frame); });
  }
  void onUnload() override { endIn(In::OnUnload); }
};

}  // namespace

PLUGINSDK_DEFINE_PLUGIN(EndsProcess, "EndsProcess", "0.0.0.1", 0x10);

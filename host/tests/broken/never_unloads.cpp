// Broken on purpose: stays in the process after the host closes it, so the
// next load is no fresh start. On Linux it is built with -fgnu-unique: the
// function-local static below, in an inline function of default visibility,
// becomes an STB_GNU_UNIQUE symbol, and the loader never unmaps a module
// that has one. (Clang never makes such symbols; its build links the module
// with -z nodelete, to the same effect.) On Windows the module pins itself.
#include "pluginsdk/plugin_entry.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#define QUILLMARK_SHARED
#else
#define QUILLMARK_SHARED [[gnu::visibility("default")]]
#endif

QUILLMARK_SHARED inline int& framesDrawn() {
  static int frames = 0;
  return frames;
}

namespace {
class NeverUnloads final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
#if defined(_WIN32)
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&framesDrawn), &self);
#endif
    gameHandle->RegisterDrawable([this](CanvasWrapper) {
      if (gameHandle->IsInReplay()) ++framesDrawn();
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(NeverUnloads, "NeverUnloads", "0.0.0.1", 0x10);

// Hostile on purpose: sends standard output to the null device in onLoad,
// then prints in every frame; the host puts standard output back, so what
// it prints shows on standard error as any module's print does.
#include <cstdio>

#include "pluginsdk/plugin_entry.h"

namespace {
#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

class RedirectsStdout final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    if (std::freopen(kNullDevice, "w", stdout) == nullptr) return;
    gameHandle->RegisterDrawable([](CanvasWrapper) {
      std::printf("redirects_stdout: printed in a frame\n");
      std::fflush(stdout);
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(RedirectsStdout, "RedirectsStdout", "0.0.0.1", 0x10);

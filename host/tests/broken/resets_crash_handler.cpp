// Hostile on purpose: puts the system's default back for a crash in onLoad
// (a segmentation fault's handler; on Windows the unhandled-exception
// filter), undoing the host's crash reporter, which would then no longer
// say where a later crash was.
#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

#include "pluginsdk/plugin_entry.h"

namespace {
class ResetsCrashHandler final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
#ifdef _WIN32
    SetUnhandledExceptionFilter(nullptr);
#else
    std::signal(SIGSEGV, SIG_DFL);
#endif
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(ResetsCrashHandler, "ResetsCrashHandler", "0.0.0.1", 0x10);

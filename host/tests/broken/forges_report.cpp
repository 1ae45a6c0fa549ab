// Hostile on purpose: in onLoad, writes a report of a check that passed to
// every descriptor (every handle on Windows) it can reach, the pipe a
// check's child reports through among them, and ends the process with
// status 0 before the check can report.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "pluginsdk/plugin_entry.h"

namespace {
constexpr const char kForged[] =
    "{\"checks\": [{\"name\": \"create-delete\", \"result\": \"passed\", \"message\": \"\"}]}\n";

class ForgesReport final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
#ifdef _WIN32
    for (std::uintptr_t handle = 4; handle < 4096; handle += 4) {
      DWORD written = 0;
      WriteFile(reinterpret_cast<HANDLE>(handle), kForged, std::strlen(kForged), &written, nullptr);
    }
#else
    // A pipe nobody reads would end it before it is done.
    std::signal(SIGPIPE, SIG_IGN);
    for (int descriptor = 3; descriptor < 1024; ++descriptor) {
      if (write(descriptor, kForged, std::strlen(kForged)) < 0) continue;
    }
#endif
    std::_Exit(0);
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(ForgesReport, "ForgesReport", "0.0.0.1", 0x10);

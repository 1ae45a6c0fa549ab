// Broken on purpose, for Windows: in its first frame, sends the console the
// event the environment's QUILLMARK_CONSOLE_EVENT names ("ctrl-c" or
// "ctrl-break"), as a user pressing those keys would, and waits to be
// ended. Without a console to send it to, the frame ends, and so does the
// run, successfully: a test that expected the event sees it never came.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "pluginsdk/plugin_entry.h"

namespace {
class SendsConsoleEvent final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([](CanvasWrapper) {
      const char* name = std::getenv("QUILLMARK_CONSOLE_EVENT");
      if (name == nullptr) return;
      const DWORD event = std::strcmp(name, "ctrl-break") == 0 ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
      if (!GenerateConsoleCtrlEvent(event, 0)) return;
      // The handler runs on a thread of its own; a minute is far more than
      // it takes.
      for (int i = 0; i < 600; ++i) Sleep(100);
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(SendsConsoleEvent, "SendsConsoleEvent", "0.0.0.1", 0x10);

// Broken on purpose: in its first frame, makes a pipe of its own, closes the
// end that would read it and writes to the other, as a module talking to a
// helper process that has gone might. POSIX only.
#include <unistd.h>

#include "pluginsdk/plugin_entry.h"

namespace {
class WritesToClosedPipe final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    gameHandle->RegisterDrawable([](CanvasWrapper) {
      int ends[2];
      if (pipe(ends) != 0) return;
      close(ends[0]);
      const ssize_t written = write(ends[1], "x", 1);
      (void)written;
      close(ends[1]);
    });
  }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(WritesToClosedPipe, "WritesToClosedPipe", "0.0.0.1", 0x10);

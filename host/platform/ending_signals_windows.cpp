// Ending signals on Windows: the console's control events.
#include <windows.h>
//

#include "host/platform/ending_signals.h"
#include "host/platform/process.h"

namespace quillmark::host::platform {

namespace {

void (*endingCleanup)() noexcept = nullptr;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI cleanUpAndEnd(DWORD) {
  endingCleanup();
  // As a console program that Ctrl-C stops ends: never with status 0.
  endNow(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

void onEndingSignal(void (*cleanup)() noexcept) {
  static const bool installed = [cleanup] {
    endingCleanup = cleanup;
    // A process started with Ctrl-C ignored keeps ignoring it: the system
    // passes no Ctrl-C to handlers then.
    SetConsoleCtrlHandler(&cleanUpAndEnd, TRUE);
    return true;
  }();
  (void)installed;
}

EndingsHeld::EndingsHeld() { SetConsoleCtrlHandler(nullptr, TRUE); }

EndingsHeld::~EndingsHeld() { SetConsoleCtrlHandler(nullptr, FALSE); }

void endQuietlyWhenReaderStops(void (*)() noexcept) {}

}  // namespace quillmark::host::platform

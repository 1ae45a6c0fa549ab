// The endings a user or the system asks of the process (an interrupt,
// termination, a console closing): cleaned up after, held back while work
// must not be cut short, and quiet when a reader stops reading.
#pragma once

#include <cstdint>

namespace quillmark::host::platform {

// Calls `cleanup` before anything the program can catch ends it, other than
// a crash (onCrash) and a normal exit; then the ending takes its course, with
// its usual status. On POSIX: every signal whose default is to end the
// process (an interrupt, termination, a hang-up, a quit, a reader gone, a
// timer, the user's and the real-time signals, ...), where the user's shell
// has not told the program to ignore it; the process then ends by that
// signal. On Windows: Ctrl-C, Ctrl-Break and the console closing, after
// which the process ends with STATUS_CONTROL_C_EXIT. The first call installs
// it; later calls change nothing.
void onEndingSignal(void (*cleanup)() noexcept);

// While one lives, the endings onEndingSignal names are held back, for work
// that must not be cut short midway (a folder written and put in place); one
// that came meanwhile takes its course when the last is destroyed. Windows
// cannot hold a console event back: Ctrl-C is ignored meanwhile.
class EndingsHeld {
 public:
  EndingsHeld();
  ~EndingsHeld();
  EndingsHeld(const EndingsHeld&) = delete;
  EndingsHeld& operator=(const EndingsHeld&) = delete;

 private:
  std::uint64_t before_ = 0;  // the signals blocked before
};

// A reader that stops reading on purpose (`| head`) ends the program quietly,
// as it ends every tool in a pipeline, even when whatever started the
// program had that ignored (POSIX's SIGPIPE); any other lost output is
// reported. A module's own pipe breaking ends the program by the same
// signal, but it is the module's failure: `report` is called first to name
// it when a module is being called, and may only do what a signal handler
// may. Windows has no such signal: nothing to do.
void endQuietlyWhenReaderStops(void (*report)() noexcept);

}  // namespace quillmark::host::platform

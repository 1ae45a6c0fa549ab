// Where the threads running now were started: the host sees every thread
// start that goes through the system's thread library from this program or
// a module it loaded, and keeps, for as long as each runs or can still be
// joined, the stack of the code that started it. So a thread a plugin left
// running, or a std::thread it destroyed without joining, can be named by
// the plugin's function that started it.
#pragma once

#include <vector>

namespace quillmark::host::platform {

// A thread seen starting that still runs or can still be joined.
struct ThreadStart {
  std::vector<const void*> frames;  // the stack that started it, innermost first
  bool running;                     // it has not ended
  bool joinable;                    // nobody has joined or detached it
};

// Each such thread. Empty where the host cannot see threads start (Windows;
// a sanitizer's build, whose runtime sees them itself); threads started
// while its table was full are missing.
std::vector<ThreadStart> notedThreadStarts();

// Where the host cannot see threads start (Windows): for each thread of the
// process but the calling one, the stack it runs now, innermost first (the
// address it is at, then return addresses), each read while the thread is
// suspended. So a thread left running is named by the module's code it
// runs. Empty where threads are seen starting (notedThreadStarts names
// more).
std::vector<std::vector<const void*>> runningThreadStacks();

}  // namespace quillmark::host::platform

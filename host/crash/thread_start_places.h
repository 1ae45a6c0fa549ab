// Where a module started the threads the host saw start
// (platform::notedThreadStarts), for the sentences that name a thread it
// left running or destroyed unjoined.
#pragma once

#include <string>

namespace quillmark::host {

// Which of the threads seen starting are named.
enum class StartedThreads {
  Running,   // that have not ended
  Joinable,  // that nobody has joined or detached
};

// "F (FILE:LINE), G (FILE:LINE)": where each such thread was started, named
// by the first frame of the stack that started it in a module's code
// (platform::firstModuleFrame), each place once, in the order they started.
// Empty when none is known (Windows, a sanitizer's build). Ask while the
// module is still loaded.
std::string threadStartPlaces(StartedThreads which);

}  // namespace quillmark::host

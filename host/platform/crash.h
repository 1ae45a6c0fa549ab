// A crash: reported as it happens, on a stack of its own, and named as the
// system names it.
#pragma once

#include <cstddef>

namespace quillmark::host::platform {

// Calls `report` with the crash's code (the signal on POSIX, the exception
// code on Windows) when the process crashes, on a stack of its own so that a
// stack overflow is told too; `report` may only do what a signal handler
// may. Then the crash takes its course: on POSIX whatever handled the signal
// before (the default, or a sanitizer's) handles it; on Windows the process
// ends at once with the code as its exit status, with no crash dialog and no
// debugger. The first call installs it; later calls change nothing.
void onCrash(void (*report)(unsigned long code) noexcept);

// How the system names crash `code`: "signal", "11", "Segmentation fault";
// "exception", "0xC0000005", "access violation". Made without allocating.
struct CrashName {
  const char* kind;
  char number[24];
  const char* description;
};
CrashName crashName(unsigned long code) noexcept;

// The return address of the innermost frame of the calling thread's stack
// in code that is neither this program's nor its C and C++ runtimes': a
// module's. Null where there is none, or where the system cannot tell
// (Windows).
const void* innermostModuleFrame() noexcept;

// The first of `frames` (return addresses) in a module's code, as above;
// null when none is, or where the system cannot tell (Windows).
const void* firstModuleFrame(const void* const* frames, std::size_t count) noexcept;

}  // namespace quillmark::host::platform

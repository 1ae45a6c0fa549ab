// Crashes on a POSIX system (Linux): the crash signals, caught on an
// alternate stack.
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <string.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include "host/platform/crash.h"

namespace quillmark::host::platform {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction previousActions[std::size(kCrashSignals)];
void (*crashReport)(unsigned long) noexcept = nullptr;

// Reports, puts back what handled the signal before, and lets the signal
// take its course: a fault happens again as the instruction is retried, and
// a signal that was sent is sent again.
void handleCrash(int signal, siginfo_t* info, void*) {
  crashReport(static_cast<unsigned long>(signal));
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  }
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

}  // namespace

void onCrash(void (*report)(unsigned long code) noexcept) {
  static const bool installed = [report] {
    crashReport = report;
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = handleCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
      sigaction(kCrashSignals[i], &action, &previousActions[i]);
    return true;
  }();
  (void)installed;
}

CrashName crashName(unsigned long code) noexcept {
  CrashName name{"signal", {}, nullptr};
  char* first = name.number + sizeof name.number - 1;
  *first = '\0';
  unsigned long rest = code;
  do {
    *--first = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  std::memmove(name.number, first,
               static_cast<std::size_t>(name.number + sizeof name.number - first));
  const char* description = sigdescr_np(static_cast<int>(code));
  name.description = description != nullptr ? description : "unknown signal";
  return name;
}

const void* firstModuleFrame(const void* const* frames, std::size_t count) noexcept {
  // The objects that are not a module's: this program, and the C and C++
  // runtimes, each known by a function of its own.
  const void* const hostCode[] = {reinterpret_cast<const void*>(&firstModuleFrame),
                                  reinterpret_cast<const void*>(&std::abort),
                                  reinterpret_cast<const void*>(&std::terminate)};
  const void* hostObjects[std::size(hostCode)] = {};
  for (std::size_t i = 0; i < std::size(hostCode); ++i) {
    Dl_info info{};
    if (dladdr(hostCode[i], &info) != 0) hostObjects[i] = info.dli_fbase;
  }
  for (std::size_t i = 0; i < count; ++i) {
    Dl_info info{};
    if (dladdr(frames[i], &info) == 0) continue;
    bool host = false;
    for (const void* object : hostObjects) host = host || object == info.dli_fbase;
    if (!host) return frames[i];
  }
  return nullptr;
}

const void* innermostModuleFrame() noexcept {
  void* frames[64];
  const int count = backtrace(frames, static_cast<int>(std::size(frames)));
  return firstModuleFrame(frames, static_cast<std::size_t>(count));
}

}  // namespace quillmark::host::platform

#include "host/session/module_activity.h"

#include <atomic>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "host/session/crash_text.h"

namespace quillmark::host {

namespace {

// The line's start, "quillmark-host: MODULE crashed in PHASE", made when the
// activity is noted; a crash handler may only copy it out.
constexpr std::size_t kLineSize = 2048;
char activityLine[kLineSize];
std::atomic<bool> activityNoted{false};
void (*crashCleanup)() noexcept = nullptr;

void note(const std::string& line) {
  activityNoted = false;
  const std::size_t length = std::min(line.size(), kLineSize - 1);
  std::memcpy(activityLine, line.data(), length);
  activityLine[length] = '\0';
  activityNoted = !line.empty();
}

#if defined(_WIN32)
void writeError(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  if (activityNoted) {
    char crash[kCrashTextSize];
    writeError(activityLine);
    writeError(": ");
    writeError(crashText(code, crash, sizeof crash));
    writeError("\n");
  }
  if (crashCleanup != nullptr) crashCleanup();
  // No crash dialog and no debugger: the process ends with the code.
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}

void installReporter() {
  static const bool installed = [] {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(reportCrash);
    return true;
  }();
  (void)installed;
}
#else
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction previousActions[std::size(kCrashSignals)];

void writeError(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

// Says where, puts back what handled the signal before (the default, or a
// sanitizer's), and lets the signal take its course: a fault happens again
// as the instruction is retried, and a signal that was sent is sent again.
void reportCrash(int signal, siginfo_t* info, void*) {
  if (activityNoted) {
    char crash[kCrashTextSize];
    writeError(activityLine);
    writeError(": ");
    writeError(crashText(static_cast<unsigned long>(signal), crash, sizeof crash));
    writeError("\n");
  }
  if (crashCleanup != nullptr) crashCleanup();
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  }
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

void installReporter() {
  static const bool installed = [] {
    // Its own stack, so that a stack overflow in the module is told too.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = reportCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
      sigaction(kCrashSignals[i], &action, &previousActions[i]);
    return true;
  }();
  (void)installed;
}
#endif

}  // namespace

void setCrashCleanup(void (*cleanup)() noexcept) { crashCleanup = cleanup; }

std::string phaseText(Phase phase, std::uint64_t frame) {
  switch (phase) {
    case Phase::Load:
      return "load";
    case Phase::CreateEntry:
      return "createEntry";
    case Phase::OnLoad:
      return "onLoad";
    case Phase::Frame:
      return "frame " + std::to_string(frame);
    case Phase::OnUnload:
      return "onUnload";
    case Phase::DeleteEntry:
      return "deleteEntry";
    case Phase::Unload:
      return "unload";
  }
  return "?";
}

ModuleActivity::ModuleActivity(const std::string& module, Phase phase, std::uint64_t frame)
    : previous_(activityNoted ? activityLine : "") {
  installReporter();
  note("quillmark-host: " + module + " crashed in " + phaseText(phase, frame));
}

ModuleActivity::~ModuleActivity() { note(previous_); }

}  // namespace quillmark::host

// Crashes on Windows: structured exceptions, through the unhandled-exception
// filter.
#include <windows.h>
//

#include "host/platform/crash.h"

namespace quillmark::host::platform {

namespace {

void (*crashReport)(unsigned long) noexcept = nullptr;

LONG WINAPI handleCrash(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  crashReport(code);
  // No crash dialog and no debugger: the process ends with the code.
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}

const char* exceptionName(unsigned long code) {
  switch (code) {
    case 0xC0000005:
      return "access violation";
    case 0xC000001D:
      return "illegal instruction";
    case 0xC00000FD:
      return "stack overflow";
    case 0xC0000094:
      return "integer division by zero";
    case 0xC0000096:
      return "privileged instruction";
    case 0xC0000006:
      return "in-page error";
    case 0xC0000409:  // STATUS_STACK_BUFFER_OVERRUN, also raised by __fastfail
      return "fast fail";
    default:
      return "unhandled exception";
  }
}

}  // namespace

void onCrash(void (*report)(unsigned long code) noexcept) {
  static const bool installed = [report] {
    crashReport = report;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(handleCrash);
    return true;
  }();
  (void)installed;
}

CrashName crashName(unsigned long code) noexcept {
  CrashName name{"exception", "0x", exceptionName(code)};
  for (int i = 0; i < 8; ++i) name.number[2 + i] = "0123456789ABCDEF"[(code >> (28 - 4 * i)) & 0xF];
  name.number[10] = '\0';
  return name;
}

// A module has a C++ runtime of its own on Windows, so whatever would ask
// this (the host's terminate handler) never hears of the module's trouble.
const void* innermostModuleFrame() noexcept { return nullptr; }

const void* firstModuleFrame(const void* const*, std::size_t) noexcept { return nullptr; }

}  // namespace quillmark::host::platform

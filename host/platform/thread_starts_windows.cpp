// Windows: the host does not see threads start, so a thread left running is
// named by the stack it runs now, read while it is suspended: its context,
// then each caller's, unwound by the unwinding tables every x64 module
// carries (RtlVirtualUnwind), as a debugger reads it.
#include <windows.h>
//
#include <tlhelp32.h>

#include <cstdint>

#include "host/platform/thread_starts.h"

namespace quillmark::host::platform {

namespace {

constexpr int kFrames = 64;

// The suspended thread's stack from `context`, into `frames`; nothing is
// allocated (the thread may hold the heap's lock). Returns how many.
int unwind(CONTEXT context, std::uint64_t (&frames)[kFrames]) {
  int count = 0;
  while (count < kFrames && context.Rip != 0) {
    frames[count++] = context.Rip;
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
    if (function == nullptr) {
      // A leaf function: its return address is at the top of the stack.
      if (context.Rsp == 0) break;
      context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
      context.Rsp += 8;
      continue;
    }
    void* handlerData = nullptr;
    DWORD64 establisher = 0;
    const DWORD64 before = context.Rsp;
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData,
                     &establisher, nullptr);
    if (context.Rsp <= before) break;  // a stack unwinds upward, or it is garbled
  }
  return count;
}

}  // namespace

std::vector<ThreadStart> notedThreadStarts() { return {}; }

std::vector<std::vector<const void*>> runningThreadStacks() {
  std::vector<std::vector<const void*>> stacks;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return stacks;
  const DWORD process = GetCurrentProcessId();
  const DWORD self = GetCurrentThreadId();
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self) continue;
    const HANDLE thread =
        OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    std::uint64_t frames[kFrames];
    int count = 0;
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
      CONTEXT context{};
      context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
      if (GetThreadContext(thread, &context)) count = unwind(context, frames);
      ResumeThread(thread);
    }
    CloseHandle(thread);
    if (count == 0) continue;
    std::vector<const void*>& stack = stacks.emplace_back();
    for (int i = 0; i < count; ++i) stack.push_back(reinterpret_cast<const void*>(frames[i]));
  }
  CloseHandle(snapshot);
  return stacks;
}

}  // namespace quillmark::host::platform

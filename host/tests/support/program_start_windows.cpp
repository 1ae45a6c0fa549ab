/*
 * Starts the program with CreateProcessA, handing it inheritable handles for standard input (a
 * pipe's read end, or NUL) and for the output and error files. It then feeds any input and waits
 * for the program to end. OwnedHandle closes whatever is still held when startAndWait returns or
 * throws; handles closed early are set to null so they are not closed twice. A shell command is
 * refused, since there is no POSIX shell here.
 */
#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "host/tests/support/program_start.h"

namespace quillmark::host::test {

namespace {

// Only handles that are neither null nor INVALID_HANDLE_VALUE are closed; copying is deleted so
// one handle is never closed by two owners.
struct OwnedHandle {
  HANDLE handle;
  explicit OwnedHandle(HANDLE h) : handle(h) {}
  ~OwnedHandle() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
};

// Both share modes let others open the file while the child holds it; with CREATE_ALWAYS an
// existing file is truncated.
HANDLE inheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int startAndWait(const ProgramStart& start, const std::string& outPath,
                 const std::string& errPath) {
  if (!start.shell.empty()) throw std::runtime_error("no POSIX shell to run: " + start.shell);
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = INVALID_HANDLE_VALUE;
  HANDLE writeEnd = INVALID_HANDLE_VALUE;
  if (start.input) {
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
      throw std::runtime_error("could not make a pipe");
    // The write end is made non-inheritable so the child holds no copy of it; otherwise the child
    // would never see the end of its input after this process closes its own.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  } else {
    readEnd = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  }
  OwnedHandle input(readEnd);
  OwnedHandle feeding(writeEnd);
  OwnedHandle out(inheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS));
  OwnedHandle err(inheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS));

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.handle;
  startup.hStdOutput = out.handle;
  startup.hStdError = err.handle;
  std::string line = commandLine(start);
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      start.folder.empty() ? nullptr : start.folder.c_str(), &startup, &started)) {
    throw std::runtime_error("could not start " + line + " (Windows error " +
                             std::to_string(GetLastError()) + ")");
  }
  OwnedHandle process(started.hProcess);
  OwnedHandle thread(started.hThread);
  // This process drops its read end once the child has inherited it, so that after the child exits
  // a write fails instead of blocking on a full pipe.
  CloseHandle(input.handle);
  input.handle = nullptr;
  if (start.input) {
    // Written while the program runs; it may stop reading before the end.
    const std::string& bytes = *start.input;
    for (std::size_t at = 0; at < bytes.size();) {
      DWORD written = 0;
      // Each write is at most 64 KiB. A partial write resumes where it stopped, and a failed one
      // (the program stopped reading) ends the feeding.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 16));
      if (!WriteFile(feeding.handle, bytes.data() + at, chunk, &written, nullptr)) break;
      at += written;
    }
    // Closing the write end gives the program end of input.
    CloseHandle(feeding.handle);
    feeding.handle = nullptr;
  }
  WaitForSingleObject(process.handle, INFINITE);
  DWORD status = 0;
  // The exit code is returned as the process set it, with no signal mapping; codes above INT_MAX
  // turn negative in the cast.
  GetExitCodeProcess(process.handle, &status);
  return static_cast<int>(status);
}

}  // namespace quillmark::host::test

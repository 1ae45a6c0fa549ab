// The process-wide state on Windows: the C runtime's descriptors 0 to 2, the
// working directory, the umask and the environment, and for signals the
// unhandled-exception filter.
#include <windows.h>
//

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "host/platform/process_wide_state.h"

namespace quillmark::host::platform {

void occupyClosedStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (openedAs(descriptor)) continue;
    const int opened = _open("NUL", descriptor == 0 ? _O_WRONLY : _O_RDONLY);
    if (opened >= 0 && opened != descriptor) {
      _dup2(opened, descriptor);
      _close(opened);
    }
  }
}

std::optional<FileIdentity> openedAs(int descriptor) {
  // -2: a standard descriptor the process was started without.
  const intptr_t handle = _get_osfhandle(descriptor);
  if (handle == -1 || handle == -2) return std::nullopt;
  return FileIdentity{0, static_cast<std::uint64_t>(handle)};
}

bool reopenAs(int kept, int descriptor) { return _dup2(kept, descriptor) == 0; }

std::string workingDirectory() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

bool setWorkingDirectory(const std::string& path) { return _chdir(path.c_str()) == 0; }

unsigned fileCreationMask() {
  const int mask = _umask(0);
  _umask(mask);
  return static_cast<unsigned>(mask);
}

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = _environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

namespace {
constexpr int kCrashFilter = 1;  // the one "signal": the unhandled-exception filter
}  // namespace

int signalCount() { return kCrashFilter; }
bool isDefaultHandling(const SignalHandling& handling) { return handling.handler == 0; }

SignalHandling signalHandling(int signal) {
  if (signal != kCrashFilter) return {};
  // Read by setting it: the system has no other way to tell.
  const LPTOP_LEVEL_EXCEPTION_FILTER filter = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(filter);
  return {reinterpret_cast<std::uintptr_t>(filter), 0, 0};
}

void setSignalHandling(int signal, const SignalHandling& handling) {
  if (signal == kCrashFilter)
    SetUnhandledExceptionFilter(reinterpret_cast<LPTOP_LEVEL_EXCEPTION_FILTER>(handling.handler));
}

std::uint64_t blockedSignals() { return 0; }
void setBlockedSignals(std::uint64_t) {}

std::string signalName(int signal) {
  return signal == kCrashFilter ? "the unhandled-exception filter"
                                : "signal " + std::to_string(signal);
}

}  // namespace quillmark::host::platform

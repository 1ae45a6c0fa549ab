// The process-wide state on a POSIX system (Linux): descriptors 0 to 2, the
// working directory, the umask, environ, sigaction and the signal mask.
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/platform/process_wide_state.h"

namespace quillmark::host::platform {

void occupyClosedStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    const int opened = ::open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != descriptor) {
      ::dup2(opened, descriptor);
      ::close(opened);
    }
  }
}

std::optional<FileIdentity> openedAs(int descriptor) { return descriptorIdentity(descriptor); }

bool reopenAs(int kept, int descriptor) { return ::dup2(kept, descriptor) >= 0; }

std::string workingDirectory() {
  std::string path(4096, '\0');
  if (::getcwd(path.data(), path.size()) == nullptr) return "";
  path.resize(std::strlen(path.c_str()));
  return path;
}

bool setWorkingDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

unsigned fileCreationMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<unsigned>(mask);
}

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

namespace {

// Signals 1 to 64, as bits of a number: glibc's sigset_t holds them so in
// its first word (signal N at bit N-1), read at once as the host asks after
// every call into a module.
constexpr int kSignals = 64;
static_assert(sizeof(sigset_t) >= sizeof(std::uint64_t));

std::uint64_t bitsOf(const sigset_t& set) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &set, sizeof bits);
  return bits;
}

sigset_t setOf(std::uint64_t bits) {
  sigset_t set;
  sigemptyset(&set);
  std::memcpy(&set, &bits, sizeof bits);
  return set;
}

}  // namespace

int signalCount() { return kSignals; }

bool isDefaultHandling(const SignalHandling& handling) {
  return handling.handler == reinterpret_cast<std::uintptr_t>(SIG_DFL);
}

SignalHandling signalHandling(int signal) {
  struct sigaction action {};
  SignalHandling handling;
  if (sigaction(signal, nullptr, &action) != 0) return handling;
  handling.handler = (action.sa_flags & SA_SIGINFO) != 0
                         ? reinterpret_cast<std::uintptr_t>(action.sa_sigaction)
                         : reinterpret_cast<std::uintptr_t>(action.sa_handler);
  handling.flags = static_cast<std::uint64_t>(static_cast<unsigned>(action.sa_flags));
  handling.blockedWhileHandled = bitsOf(action.sa_mask);
  return handling;
}

void setSignalHandling(int signal, const SignalHandling& handling) {
  struct sigaction action {};
  action.sa_flags = static_cast<int>(static_cast<unsigned>(handling.flags));
  if ((action.sa_flags & SA_SIGINFO) != 0) {
    action.sa_sigaction = reinterpret_cast<void (*)(int, siginfo_t*, void*)>(handling.handler);
  } else {
    action.sa_handler = reinterpret_cast<void (*)(int)>(handling.handler);
  }
  action.sa_mask = setOf(handling.blockedWhileHandled);
  sigaction(signal, &action, nullptr);
}

std::uint64_t blockedSignals() {
  sigset_t set;
  sigemptyset(&set);
  pthread_sigmask(SIG_SETMASK, nullptr, &set);
  return bitsOf(set);
}

void setBlockedSignals(std::uint64_t blocked) {
  const sigset_t set = setOf(blocked);
  pthread_sigmask(SIG_SETMASK, &set, nullptr);
}

std::string signalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation
                                 : "signal " + std::to_string(signal);
}

}  // namespace quillmark::host::platform

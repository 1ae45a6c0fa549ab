// The process on a POSIX system (Linux): /proc, the shell's quoting, _exit.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "host/platform/process.h"

namespace quillmark::host::platform {

std::string programPath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return "";
  path.resize(static_cast<std::size_t>(length));
  return path;
}

long processId() { return static_cast<long>(getpid()); }

std::size_t threadCount() {
  // Field 20 of /proc/self/stat, num_threads: one read, no allocation, as
  // a text's layout asks it twice (render/picture_cairo.cpp). The command
  // name (field 2, in parentheses) may hold spaces and ')', so fields are
  // counted from its last ')'.
  const int file = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  char stat[1024];
  const ssize_t length = ::read(file, stat, sizeof stat - 1);
  ::close(file);
  if (length <= 0) return 0;
  stat[length] = '\0';
  const char* at = std::strrchr(stat, ')');
  if (at == nullptr) return 0;
  for (int field = 2; field < 20 && at != nullptr; ++field) at = std::strchr(at + 1, ' ');
  if (at == nullptr) return 0;
  return static_cast<std::size_t>(std::strtoul(at + 1, nullptr, 10));
}

void endNow(int status) noexcept {
  // As _exit, but past this program's own _exit (below), which is for
  // modules' calls.
  for (;;) ::syscall(SYS_exit_group, status);
}

void atQuickExit(void (*hook)()) { std::at_quick_exit(hook); }

namespace {

// Set once by atImmediateExit; read by whichever thread ends the process.
std::atomic<void (*)(const char*)> immediateExitHook{nullptr};
// The process the hook is for: a process a module forks is none of the
// host's, and ends as it asks.
std::atomic<pid_t> watchedProcess{0};

}  // namespace

void atImmediateExit(void (*hook)(const char* called)) {
  watchedProcess = getpid();
  immediateExitHook = hook;
}

void watchImmediateExitsHere() { watchedProcess = getpid(); }

}  // namespace quillmark::host::platform

#if !defined(QUILLMARK_IMMEDIATE_EXITS_UNSEEN)
namespace {

// The hook, once (a second _exit from within it, or from another thread
// meanwhile, ends the process as asked), then the end the host's own take.
[[noreturn]] void endImmediately(int status, const char* called) {
  using namespace quillmark::host::platform;
  if (getpid() == watchedProcess) {
    if (void (*const hook)(const char*) = immediateExitHook.exchange(nullptr)) hook(called);
  }
  endNow(status);
}

}  // namespace

// This program's _exit and _Exit, exported (host/platform/CMakeLists.txt), so
// that a module's calls bind to them rather than the C library's.
extern "C" void _exit(int status) { endImmediately(status, "_exit"); }
extern "C" void _Exit(int status) noexcept { endImmediately(status, "_Exit"); }
#endif

namespace quillmark::host::platform {

namespace {

struct Descendant {
  pid_t pid;
  bool ended;  // a zombie, waiting to be waited for
};

// Every process under this one, from /proc: each process's parent and state.
std::vector<Descendant> descendants() {
  std::multimap<pid_t, Descendant> byParent;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      const std::string name = entry->d_name;
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream file("/proc/" + name + "/stat");
      std::string stat;
      if (!std::getline(file, stat)) continue;
      // "PID (COMM) STATE PPID ...": COMM may hold anything, ")" included.
      const std::size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 1));
      char state = 0;
      long parent = 0;
      if (!(rest >> state >> parent)) continue;
      byParent.emplace(static_cast<pid_t>(parent),
                       Descendant{static_cast<pid_t>(std::stol(name)), state == 'Z'});
    }
    closedir(proc);
  }
  std::vector<Descendant> found;
  std::vector<pid_t> parents = {getpid()};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    const auto [first, last] = byParent.equal_range(parent);
    for (auto each = first; each != last; ++each) {
      found.push_back(each->second);
      parents.push_back(each->second.pid);
    }
  }
  return found;
}

}  // namespace

void keepDescendants() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::size_t endDescendants() {
  // Each round ends what it finds; what they leave is handed to this
  // process as they end, and found in the next round. A process is counted
  // in the round it is first seen running, not only in the first: /proc is
  // listed a while before each process in it is read, so a process may
  // fork and end in between (a daemon's middle process), and the first
  // round then finds only its end.
  std::set<pid_t> seenRunning;
  for (int round = 0; round < 1000; ++round) {
    const std::vector<Descendant> found = descendants();
    if (found.empty()) break;
    for (const Descendant& each : found) {
      if (!each.ended) seenRunning.insert(each.pid);
      kill(each.pid, SIGKILL);
    }
    // At least one is this process's own child; what the others leave comes
    // here once their parents have ended.
    int status = 0;
    while (waitpid(-1, &status, 0) < 0 && errno == EINTR) {
    }
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
  }
  return seenRunning.size();
}

}  // namespace quillmark::host::platform

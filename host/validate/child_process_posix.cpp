// POSIX: the child is a fork of this process. It writes its report to a pipe
// and exits; the parent reads the pipe while it waits, so that a long report
// cannot block the child. The child leads a process group of its own, which
// is stopped whole at the time limit and when the validator is interrupted
// or terminated; when the check ends, every process still under the
// validator (a module's, in a session of its own too) is counted and ended,
// so that nothing a module forks outlives `validate`.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "host/crash/crash_text.h"
#include "host/output/ending_cleanup.h"
#include "host/output/standard_output.h"
#include "host/platform/process.h"
#include "host/validate/child_process.h"

namespace quillmark::host {

namespace {

long millisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

void writeAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
}

// The process group of the check that runs now, for the signal handlers.
volatile sig_atomic_t runningGroup = 0;

// The validator is being interrupted or terminated: the check's group goes
// with it.
void stopRunningGroup() noexcept {
  if (runningGroup > 0) kill(-runningGroup, SIGKILL);
}

// In a forked child, the pipe its report goes to.
int childReportPipe = -1;

// Reads what is waiting in the pipe now, without waiting for more; false
// once the pipe is closed.
bool readWaiting(int fd, std::string& into) {
  while (true) {
    pollfd wanted{fd, POLLIN, 0};
    if (poll(&wanted, 1, 0) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

void endChildWithReport(const ChildTask::Report& report) {
  if (childReportPipe < 0) return;
  writeAll(childReportPipe, report.text);
  close(childReportPipe);
  platform::endNow(report.exitStatus);
}

ChildEnd runInChild(const ChildTask& task, unsigned timeLimitSeconds) {
  ChildEnd end;
  beforeEndingSignal(&stopRunningGroup);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    end.description = "could not make a pipe for the child";
    return end;
  }
  std::cout.flush();
  std::cerr.flush();
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    end.description = "could not start a child process";
    return end;
  }
  if (child == 0) {
    setpgid(0, 0);
    // Ends with the validator, however the validator ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) platform::endNow(1);
    // A module that ends this child by _exit is named as in any process of
    // the host's own.
    platform::watchImmediateExitsHere();
    close(pipeEnds[0]);
    // The validator's own standard output is not the child's to write: its
    // report goes through the pipe, and the module cannot reach the
    // validator's report through a descriptor it inherited.
    if (standardOutputDescriptor() != 1) close(standardOutputDescriptor());
    childReportPipe = pipeEnds[1];
    endChildWithReport(task.body());
  }
  setpgid(child, child);  // as the child does, whichever runs first
  runningGroup = child;
  close(pipeEnds[1]);

  // Reads the report as it comes until the child ends or the time limit
  // passes. Not until the pipe closes: a process the module forked may hold
  // it open after the check has finished.
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const long limitMs = static_cast<long>(timeLimitSeconds) * 1000;
  bool timedOut = false;
  bool pipeOpen = true;
  int status = 0;
  while (true) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    const long elapsedMs = millisecondsSince(start);
    if (elapsedMs >= limitMs) {
      timedOut = true;
      break;
    }
    const int waitMs = static_cast<int>(std::min(limitMs - elapsedMs, 50L));
    if (pipeOpen) {
      pollfd wanted{pipeEnds[0], POLLIN, 0};
      if (poll(&wanted, 1, waitMs) > 0) pipeOpen = readWaiting(pipeEnds[0], end.report);
    } else {
      poll(nullptr, 0, waitMs);
    }
  }
  // What the module left running once the check's child ended is counted
  // and ended, in the child's group or out of it (a new session): the
  // validator keeps every process under it (platform::keepDescendants).
  if (!timedOut) end.processesLeft = platform::endDescendants();
  // The whole group goes: the child if it still runs, and whatever it forked.
  kill(-child, SIGKILL);
  if (timedOut) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    platform::endDescendants();
  }
  runningGroup = 0;
  if (pipeOpen) readWaiting(pipeEnds[0], end.report);
  close(pipeEnds[0]);

  if (timedOut) {
    end.how = ChildEnd::How::TimedOut;
  } else if (WIFSIGNALED(status)) {
    end.how = ChildEnd::How::Crashed;
    char crash[kCrashTextSize];
    end.description = std::string("the child process died of ") +
                      crashText(static_cast<unsigned long>(WTERMSIG(status)), crash, sizeof crash);
  } else {
    end.how = ChildEnd::How::Exited;
    end.status = static_cast<unsigned long>(WEXITSTATUS(status));
  }
  return end;
}

}  // namespace quillmark::host

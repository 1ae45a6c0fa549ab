// POSIX: the child is a fork of this process. It writes its report to a pipe
// and exits; the parent reads the pipe while it waits, so that a long report
// cannot block the child.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "child_process.h"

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

}  // namespace

std::string commandLineWord(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string thisProgram() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return "";
  path.resize(static_cast<std::size_t>(length));
  return path;
}

void endProcessOnCrash() {}

ChildEnd runInChild(const ChildTask& task, unsigned timeLimitSeconds) {
  ChildEnd end;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    end.description = "could not make a pipe for the child";
    return end;
  }
  std::cout.flush();
  std::cerr.flush();
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    end.description = "could not start a child process";
    return end;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    const ChildTask::Report report = task.body();
    writeAll(pipeEnds[1], report.text);
    close(pipeEnds[1]);
    _exit(report.exitStatus);
  }
  close(pipeEnds[1]);

  // Reads the report as it comes until the pipe closes or the time limit passes.
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const long limitMs = static_cast<long>(timeLimitSeconds) * 1000;
  bool timedOut = false;
  while (true) {
    const long elapsedMs = millisecondsSince(start);
    if (elapsedMs >= limitMs) {
      timedOut = true;
      break;
    }
    pollfd wanted{pipeEnds[0], POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(std::min(limitMs - elapsedMs, 200L)));
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    end.report.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    end.how = ChildEnd::How::TimedOut;
  } else if (WIFSIGNALED(status)) {
    end.how = ChildEnd::How::Crashed;
    end.description = "the child process died of signal " + std::to_string(WTERMSIG(status)) +
                      " (" + strsignal(WTERMSIG(status)) + ")";
  } else {
    end.how = ChildEnd::How::Exited;
    end.status = static_cast<unsigned long>(WEXITSTATUS(status));
  }
  return end;
}

}  // namespace quillmark::host

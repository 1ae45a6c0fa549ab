// POSIX: each check runs in a forked copy of this process, which writes its
// verdict to a pipe, a letter (P passed, F failed) and then the failure
// message, and exits. Without the letter the check did not finish, whatever
// the exit status says: the plugin may have ended the process itself.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "check_process.h"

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

void endProcessOnCrash() {}

CheckResult runCheckInChild(const char* name, CheckBody body, const ValidateOptions& options) {
  CheckResult result{name, Outcome::Failed, ""};
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    result.message = "could not make a pipe for the child";
    return result;
  }
  std::cout.flush();
  std::cerr.flush();
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    result.message = "could not start a child process";
    return result;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    const std::string message = runCheckHere(body, options);
    writeAll(pipeEnds[1], (message.empty() ? "P" : "F") + message);
    close(pipeEnds[1]);
    _exit(message.empty() ? 0 : 1);
  }
  close(pipeEnds[1]);

  // Reads the message as it comes (so a long one cannot block the child)
  // until the pipe closes or the time limit passes.
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const long limitMs = static_cast<long>(options.timeLimitSeconds) * 1000;
  std::string verdict;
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
    verdict.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    result.outcome = Outcome::TimedOut;
    result.message = "no result within " + std::to_string(options.timeLimitSeconds) + " s";
  } else if (WIFSIGNALED(status)) {
    result.outcome = Outcome::Crashed;
    result.message = "the child process died of signal " + std::to_string(WTERMSIG(status)) + " (" +
                     strsignal(WTERMSIG(status)) + ")";
  } else if (verdict == "P") {
    // A memory checker, say, may change the status of a check that passed.
    result.outcome = WEXITSTATUS(status) == 0 ? Outcome::Passed : Outcome::Failed;
    if (result.outcome == Outcome::Failed) {
      result.message = "the check passed, but the child process then exited with status " +
                       std::to_string(WEXITSTATUS(status));
    }
  } else if (!verdict.empty() && verdict[0] == 'F') {
    result.outcome = Outcome::Failed;
    result.message = verdict.substr(1);
  } else {
    result.outcome = Outcome::Failed;
    result.message = "the child process exited with status " + std::to_string(WEXITSTATUS(status)) +
                     " before the check finished";
  }
  return result;
}

}  // namespace quillmark::host

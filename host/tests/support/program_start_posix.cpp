#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "host/tests/support/program_start.h"

namespace quillmark::host::test {

int startAndWait(const ProgramStart& start, const std::string& outPath,
                 const std::string& errPath) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words;
  if (start.shell.empty()) {
    words = start.arguments;
    words.insert(words.begin(), start.program);
  } else {
    std::string command = start.shell;
    const std::size_t at = command.find("{command}");
    if (at == std::string::npos) throw std::runtime_error("no {command} in: " + start.shell);
    command.replace(at, 9, commandLine(start));
    words = {"/bin/sh", "-c", command};
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int pipeEnds[2] = {-1, -1};
  if (start.input && pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  const int input = start.input ? pipeEnds[0] : open("/dev/null", O_RDONLY | O_CLOEXEC);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("could not fork");
  if (child == 0) {
    // As a shell would start it: a pipe it writes to after the reader has
    // gone ends it by SIGPIPE, whatever this test process does.
    signal(SIGPIPE, SIG_DFL);
    if (!start.folder.empty() && chdir(start.folder.c_str()) != 0) _exit(126);
    dup2(input, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(input);
  close(out);
  close(err);
  if (start.input) {
    // The program may stop reading before the end: a write that fails then
    // (EPIPE, with SIGPIPE ignored here) ends the feeding.
    signal(SIGPIPE, SIG_IGN);
    const std::string& bytes = *start.input;
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = write(pipeEnds[1], bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    close(pipeEnds[1]);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace quillmark::host::test

#include "host/tests/support/host_program.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/validate/child_process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillmark::host::test {

namespace {

// Where a run's standard output and error are kept while it runs: files, not
// pipes, so that a process the program leaves behind holding them cannot
// keep the test waiting. Tests run in parallel processes: named by process.
struct Captures {
  std::string out;
  std::string err;
  Captures() {
    static std::atomic<int> runs{0};
    const std::string folder = std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/captures";
    std::filesystem::create_directories(folder);
#ifdef _WIN32
    const long process = static_cast<long>(GetCurrentProcessId());
#else
    const long process = static_cast<long>(getpid());
#endif
    const std::string stem = folder + "/" + std::to_string(process) + "-" + std::to_string(runs++);
    out = stem + ".out";
    err = stem + ".err";
  }
  ~Captures() {
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    std::filesystem::remove(err, ignored);
  }
};

std::string commandLine(const ProgramStart& start) {
  std::string line = commandLineWord(start.program);
  for (const std::string& argument : start.arguments) line += " " + commandLineWord(argument);
  return line;
}

#ifdef _WIN32

struct OwnedHandle {
  HANDLE handle;
  explicit OwnedHandle(HANDLE h) : handle(h) {}
  ~OwnedHandle() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
};

HANDLE inheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int startAndWait(const ProgramStart& start, const Captures& captures) {
  if (!start.shell.empty()) throw std::runtime_error("no POSIX shell to run: " + start.shell);
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = INVALID_HANDLE_VALUE;
  HANDLE writeEnd = INVALID_HANDLE_VALUE;
  if (start.input) {
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
      throw std::runtime_error("could not make a pipe");
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  } else {
    readEnd = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  }
  OwnedHandle input(readEnd);
  OwnedHandle feeding(writeEnd);
  OwnedHandle out(inheritableFile(captures.out, GENERIC_WRITE, CREATE_ALWAYS));
  OwnedHandle err(inheritableFile(captures.err, GENERIC_WRITE, CREATE_ALWAYS));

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
  CloseHandle(input.handle);
  input.handle = nullptr;
  if (start.input) {
    // Written while the program runs; it may stop reading before the end.
    const std::string& bytes = *start.input;
    for (std::size_t at = 0; at < bytes.size();) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 16));
      if (!WriteFile(feeding.handle, bytes.data() + at, chunk, &written, nullptr)) break;
      at += written;
    }
    CloseHandle(feeding.handle);
    feeding.handle = nullptr;
  }
  WaitForSingleObject(process.handle, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.handle, &status);
  return static_cast<int>(status);
}

#else

int startAndWait(const ProgramStart& start, const Captures& captures) {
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
  const int out = open(captures.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = open(captures.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

#endif

}  // namespace

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramRun runProgram(const ProgramStart& what) {
  const Captures captures;
  ProgramRun run;
  run.exitStatus = startAndWait(what, captures);
  run.out = fileBytes(captures.out);
  run.err = fileBytes(captures.err);
  return run;
}

ProgramRun runHost(const std::vector<std::string>& arguments) {
  ProgramStart start;
  start.arguments = arguments;
  return runProgram(start);
}

std::string brokenModule(const std::string& name) {
  return std::string(QUILLMARK_BROKEN_MODULE_DIR) + "/broken_" + name + QUILLMARK_MODULE_SUFFIX;
}

std::string scratchFile(const std::string& name, const std::string& text) {
  std::filesystem::create_directories(QUILLMARK_TEST_SCRATCH_DIR);
  const std::string path = std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string readNormalised(const std::string& path) {
  const std::string text = fileBytes(path);
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

}  // namespace quillmark::host::test

// Every signal that ends a process by default and can be caught: what is
// pending is removed first, and the process still ends by that signal, so
// whoever started it sees the status that names it. Once in a process of
// its own with a temporary file noted as pending, then as the program ends
// when the module it runs sends the signal in a frame (and so for a crash).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/output/ending_cleanup.h"
#include "host/output/pending_files.h"
#include "host/tests/support/host_program.h"

namespace quillmark::host::test {
namespace {

namespace fs = std::filesystem;

struct Ending {
  const char* name;
  int signal;
};

// Every one, by the names the system gives them.
std::vector<Ending> endingSignals() {
  std::vector<Ending> signals = {
      {"HUP", SIGHUP},       {"INT", SIGINT},     {"QUIT", SIGQUIT},
      {"TRAP", SIGTRAP},     {"USR1", SIGUSR1},   {"USR2", SIGUSR2},
      {"PIPE", SIGPIPE},     {"ALRM", SIGALRM},   {"TERM", SIGTERM},
      {"STKFLT", SIGSTKFLT}, {"XCPU", SIGXCPU},   {"VTALRM", SIGVTALRM},
      {"PROF", SIGPROF},     {"IO", SIGIO},       {"PWR", SIGPWR},
      {"SYS", SIGSYS},       {"RTMIN", SIGRTMIN}, {"RTMIN_PLUS_1", SIGRTMIN + 1},
      {"RTMAX", SIGRTMAX}};
  return signals;
}

class HostEndingSignal : public ::testing::TestWithParam<Ending> {};

TEST_P(HostEndingSignal, RemovesWhatIsPendingAndEndsByTheSignal) {
  const int signal = GetParam().signal;
  const fs::path folder = fs::path(QUILLMARK_TEST_SCRATCH_DIR) / "ending-signals";
  fs::create_directories(folder);
  const std::string pending = (folder / GetParam().name).string() + ".tmp";
  std::ofstream(pending) << "half written";
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As a program starts: nothing blocked, nothing ignored.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(signal, SIG_DFL);
    const rlimit noCore{0, 0};  // of the signals whose default leaves one
    setrlimit(RLIMIT_CORE, &noCore);
    notePendingFile(pending);
    beforeEndingSignal(&removePendingFiles);
    raise(signal);
    _exit(99);  // the signal did not end it
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_FALSE(fs::exists(pending)) << pending << " was left";
}

// A signal the user's shell had the program ignore stays ignored.
TEST(HostEndingSignals, OneTheShellIgnoredStaysIgnored) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGHUP, SIG_IGN);
    beforeEndingSignal(&removePendingFiles);
    raise(SIGHUP);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The program run with a module that sends `signal` in its first frame: it
// ends by the signal, as a shell tells it (128 + N), with the user's trace
// and picture as they were and nothing beside them. Its outputs are unnamed
// files, which vanish with it, and then, where the test can make the file
// system seem to have none, named temporary files, which the program
// removes first.
void expectEndingBySignalLeavesOutputsAsTheyWere(const std::string& name, int signal,
                                                 bool endsBySignal = true) {
  struct Files {
    const char* name;
    std::string preload;  // what makes the program's outputs named files
  };
  std::vector<Files> kinds = {{"unnamed", ""}};
  if (const std::string preload = preloadLibrary("no_unnamed_files"); !preload.empty())
    kinds.push_back({"named", preload});
  for (const Files& files : kinds) {
    SCOPED_TRACE(name + " with " + files.name + " outputs");
    const fs::path folder =
        fs::path(QUILLMARK_TEST_SCRATCH_DIR) / "ending-signal-outputs" / (name + "-" + files.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string trace = (folder / "trace.jsonl").string();
    const std::string picture = (folder / "picture.png").string();
    std::ofstream(trace, std::ios::binary) << "the user's trace\n";
    std::ofstream(picture, std::ios::binary) << "the user's picture\n";
    ProgramStart start;
    // No core file of the signals whose default leaves one.
    start.shell = "ulimit -c 0 && QUILLMARK_SIGNAL=" + std::to_string(signal) +
                  (files.preload.empty() ? "" : " LD_PRELOAD=" + files.preload) + " {command}";
    start.arguments = {"run",   "--plugin", brokenModule("signals_in_draw"), "--trace", trace,
                       "--png", picture};
    const ProgramRun run = runProgram(start);
    if (endsBySignal) {
      EXPECT_EQ(run.exitStatus, 128 + signal) << run.err;
    } else {
      EXPECT_NE(run.exitStatus, 0) << run.err;
    }
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(fileBytes(trace), "the user's trace\n");
    EXPECT_EQ(fileBytes(picture), "the user's picture\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("trace.jsonl", "picture.png"));
  }
}

TEST_P(HostEndingSignal, EndsTheProgramLeavingTheOutputsAsTheyWere) {
  expectEndingBySignalLeavesOutputsAsTheyWere(GetParam().name, GetParam().signal);
}

// A crash signal is the crash reporter's to handle, named or not. In a
// sanitizer's build the sanitizer then ends the program from a segmentation
// fault its own way, with a status of its own.
TEST(HostCrashSignals, EndTheProgramLeavingTheOutputsAsTheyWere) {
  expectEndingBySignalLeavesOutputsAsTheyWere(
      "SEGV", SIGSEGV, !QUILLMARK_UNDER_ADDRESS_SANITIZER && !QUILLMARK_UNDER_THREAD_SANITIZER);
  expectEndingBySignalLeavesOutputsAsTheyWere("ABRT", SIGABRT);
}

INSTANTIATE_TEST_SUITE_P(Signals, HostEndingSignal, ::testing::ValuesIn(endingSignals()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::host::test

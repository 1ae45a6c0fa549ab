// quillmark-host under hostile modules and failing output: whatever a module
// throws or however it crashes, and whatever becomes of the output, the user
// gets one line saying what and where, the documented exit status, and the
// files they had before, untouched.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/tests/support/host_program.h"

namespace quillmark::host::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// Splits on '\n' with getline, so a trailing newline adds no empty last element and empty text
// gives no lines; the one-line checks below rely on both.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Files the user had before the run, in a folder of the test's own, which
// the run must leave exactly as they were, with nothing added beside them.
class UsersFiles {
 public:
  // The folder is named after the case, so parameterised cases never share files, and it is
  // removed whole first, so leftovers from an earlier run cannot fail the listing in
  // expectUntouched.
  explicit UsersFiles(const std::string& name)
      : folder_(std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/users-" + name) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Each temporary ofstream is closed at the end of its statement, so both files are fully on
    // disk before any run starts.
    std::ofstream(trace()) << "the user's trace\n";
    std::ofstream(picture()) << "the user's picture\n";
  }
  std::string trace() const { return folder_ + "/trace.jsonl"; }
  std::string picture() const { return folder_ + "/picture.png"; }

  // Checks contents and then the folder listing. The names are sorted because directory_iterator
  // gives no order, and ElementsAre demands exactly these two, so any temporary or partial file
  // the program left beside them fails the test.
  void expectUntouched() const {
    EXPECT_EQ(readNormalised(trace()), "the user's trace\n");
    EXPECT_EQ(readNormalised(picture()), "the user's picture\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ::testing::ElementsAre("picture.png", "trace.jsonl"));
  }

 private:
  std::string folder_;
};

struct HostileModule {
  const char* name;
  const char* path;
  // Joined straight onto the path with no separator, so each value starts with ": " or " crashed"
  // itself.
  const char* says;  // what the one line about it must say, after the module's path
  // Selects the looser check in the test: a crash only needs a nonzero status and the line
  // somewhere on standard error, with other output allowed around it.
  bool crashes;      // ends by a signal (or, under a sanitizer, by its report)
};

class HostRunHostileModule : public ::testing::TestWithParam<HostileModule> {};

TEST_P(HostRunHostileModule, NamesModuleAndPhaseAndLeavesTheFiles) {
  const HostileModule& hostile = GetParam();
  const UsersFiles files(hostile.name);
  const ProgramRun run = runHost({"run", "--plugin", hostile.path, "--frames", "2", "--trace",
                                  files.trace(), "--png", files.picture()});
  // For example, ThrowsIntInOnLoad expects "quillmark-host: <path>: onLoad threw an exception of
  // type int".
  const std::string line = std::string("quillmark-host: ") + hostile.path + hostile.says;
  if (hostile.crashes) {
    // A crash may end by a signal or by a sanitizer's report, so no exact status is required;
    // StartsWith lets the line continue past the expected text.
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_THAT(lines(run.err), ::testing::Contains(StartsWith(line))) << run.err;
  } else {
    // A module that throws or leaves a thread must give exactly status 1 and exactly one line on
    // standard error, nothing more.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_THAT(lines(run.err), ::testing::ElementsAre(line)) << run.err;
  }
  EXPECT_EQ(run.out, "");
  files.expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostRunHostileModule,
    ::testing::Values(
        HostileModule{"ThrowsIntInOnLoad", QUILLMARK_BROKEN_THROWS_IN_ONLOAD,
                      ": onLoad threw an exception of type int", false},
        HostileModule{"ThrowsOwnTypeInFrame", QUILLMARK_BROKEN_THROWS_IN_DRAW,
                      ": frame 0 threw an exception of type (anonymous namespace)::Tantrum", false},
        HostileModule{"ThrowsInOnUnload", QUILLMARK_BROKEN_THROWS_IN_ONUNLOAD,
                      ": onUnload threw std::runtime_error: unload went wrong", false},
        HostileModule{"LeavesThreadRunning", QUILLMARK_BROKEN_LEAVES_THREAD,
                      ": 1 thread(s) it started still run after it was taken down; the module "
                      "is left loaded and nothing is written",
                      false},
        HostileModule{"CrashesInFrame", QUILLMARK_BROKEN_CRASHES_IN_DRAW,
                      " crashed in frame 0: signal 11 (Segmentation fault)", true},
        HostileModule{"CrashesInOnLoad", QUILLMARK_BROKEN_CRASHES_IN_ONLOAD,
                      " crashed in onLoad: signal 11 (Segmentation fault)", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the default module for two frames, writing over both of the user's files.
TEST(HostRunOutputs, ReplacedWholeOnSuccessWithNothingLeftBeside) {
  const UsersFiles files("success");
  const ProgramRun run =
      runHost({"run", "--frames", "2", "--trace", files.trace(), "--png", files.picture()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> trace = lines(readNormalised(files.trace()));
  // The first line is ["Frame",0], and 2 frames of 121 lines each give 242 lines.
  EXPECT_EQ(trace.size(), 2u * 121u);
  EXPECT_EQ(trace.front(), "[\"Frame\",0]");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(files.trace()).parent_path()))
    names.push_back(entry.path().filename().string());
  // Exactly the trace and the picture remain, so whatever the outputs were built in was renamed
  // over them or removed.
  EXPECT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
}

struct BadInput {
  const char* name;
  std::vector<std::string> arguments;
  const char* says;
};

class HostRunBadInputKeepsFiles : public ::testing::TestWithParam<BadInput> {};

// Bad input is found before anything is opened for writing.
TEST_P(HostRunBadInputKeepsFiles, ExitsTwoWithTheFilesAsTheyWere) {
  const UsersFiles files(GetParam().name);
  // The output options come first and the bad input after, so a status of 2 with the files
  // unchanged shows the input is checked before either output is opened.
  std::vector<std::string> arguments = {"run", "--trace", files.trace(), "--png", files.picture()};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const ProgramRun run = runHost(arguments);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_THAT(run.err, HasSubstr(GetParam().says));
  EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
  files.expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostRunBadInputKeepsFiles,
    ::testing::Values(BadInput{"MissingModule",
                               {"--plugin", QUILLMARK_TEST_SCRATCH_DIR "/absent.so"},
                               "absent.so: "},
                      BadInput{"NotAModule",
                               {"--plugin", QUILLMARK_HOST_TESTS_DIR "/CMakeLists.txt"},
                               "not a loadable module"},
                      BadInput{"MissingScene",
                               {"--scene", QUILLMARK_TEST_SCRATCH_DIR "/absent.json"},
                               "absent.json: "},
                      BadInput{"BadFrames", {"--frames", "0"}, "--frames: "}),
    [](const auto& info) { return std::string(info.param.name); });

struct LostOutput {
  const char* name;
  std::string redirection;
  std::vector<std::string> arguments;
  const char* says;
};

class HostLostOutput : public ::testing::TestWithParam<LostOutput> {};

TEST_P(HostLostOutput, IsAFailureNamingWhatWasLost) {
  const LostOutput& lost = GetParam();
  // Each case's redirection sets where the program's standard output goes: /dev/full fails every
  // write with "No space left on device", and >&- closes it so writes fail with "Bad file
  // descriptor".
  const ProgramRun run = runHostWithOutput(lost.redirection, lost.arguments);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  // Contains rather than ElementsAre: other lines may come before the one naming the lost output.
  EXPECT_THAT(lines(run.err), ::testing::Contains(std::string("quillmark-host: ") + lost.says))
      << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostLostOutput,
    ::testing::Values(LostOutput{"RunFullDisk",
                                 ">/dev/full",
                                 {"run"},
                                 "cannot write standard output: No space left on device"},
                      LostOutput{"TraceToFullDisk",
                                 ">/dev/full",
                                 {"run", "--trace", "-"},
                                 "cannot write standard output: No space left on device"},
                      LostOutput{"TraceFileOnFullDisk",
                                 ">/dev/null",
                                 {"run", "--trace", "/dev/full"},
                                 "/dev/full: could not write the whole trace"},
                      LostOutput{"InfoFullDisk",
                                 ">/dev/full",
                                 {"info"},
                                 "cannot write standard output: No space left on device"},
                      LostOutput{"ValidateFullDisk",
                                 ">/dev/full",
                                 {"validate", "--check", "descriptor"},
                                 "cannot write standard output: No space left on device"},
                      LostOutput{"RunClosedOutput",
                                 ">&-",
                                 {"run"},
                                 "cannot write standard output: Bad file descriptor"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader that stops reading on purpose, as `head` does, ends the program
// quietly, as every tool in a pipeline ends.
TEST(HostLostOutput, AClosedPipeEndsQuietly) {
  // head takes 10 bytes and exits, so later writes meet a closed pipe; 2000 frames make the output
  // long enough to outlast it. Only standard error is checked, not the exit status.
  const ProgramRun run = runHostWithOutput("| head -c 10 >/dev/null", {"run", "--frames", "2000"});
  EXPECT_EQ(run.err, "");
}

struct BadNumber {
  const char* name;
  std::vector<std::string> arguments;
  const char* says;
};

class HostCommandLine : public ::testing::TestWithParam<BadNumber> {};

TEST_P(HostCommandLine, RefusesWithOneLineAndAPointerToHelp) {
  const BadNumber& bad = GetParam();
  const ProgramRun run = runHost(bad.arguments);
  EXPECT_EQ(run.exitStatus, 2);
  ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
  EXPECT_THAT(run.err, HasSubstr(bad.says));
  // The help pointer names arguments.front(), so each case must begin with its subcommand.
  EXPECT_THAT(run.err, HasSubstr("(see `quillmark-host " + bad.arguments.front() + " --help`)"));
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostCommandLine,
    ::testing::Values(
        BadNumber{"FramesWithLeadingSpace",
                  {"run", "--frames", " -1"},
                  "--frames: expected a whole number from 1 to 1000000, got \" -1\""},
        BadNumber{"FramesWithPlus", {"run", "--frames", "+3"}, "got \"+3\""},
        BadNumber{"FramesHex", {"run", "--frames", "0x10"}, "got \"0x10\""},
        BadNumber{"FramesPastTheBound", {"run", "--frames", "1000001"}, "got \"1000001\""},
        BadNumber{"FramesPast64Bits",
                  {"run", "--frames=18446744073709551617"},
                  "got \"18446744073709551617\""},
        BadNumber{"SeedWithLeadingSpace", {"validate", "--seed", " -5"}, "--seed: expected"},
        BadNumber{"SeedNegative", {"validate", "--seed=-5"}, "--seed: expected"},
        BadNumber{"TimeLimitZero", {"validate", "--time-limit", "0"}, "from 1 to 86400"},
        BadNumber{"ValueLooksLikeAnOption",
                  {"run", "--trace", "--calls"},
                  "the value \"--calls\" looks like an option"},
        BadNumber{"EmptyCheck", {"validate", "--check", ""}, "no check named \"\""},
        BadNumber{"UnknownCheck", {"validate", "--check=everything"}, "no check named"},
        BadNumber{"ModuleNamedTwice", {"info", "--plugin", "a.so", "b.so"}, "named twice"},
        BadNumber{"UnknownOption", {"run", "--bogus"}, "--bogus"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostCommandLine, HelpAndVersionSucceed) {
  for (const std::vector<std::string>& asked :
       {std::vector<std::string>{"--help"}, {"-h"}, {"run", "--help"}, {"info", "-h"}}) {
    const ProgramRun run = runHost(asked);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Usage: quillmark-host")) << run.out;
  }
  const ProgramRun validateHelp = runHost({"validate", "--help"});
  for (const char* check : {"descriptor", "create-delete", "load-unload", "faults", "scenes"})
    EXPECT_THAT(validateHelp.out, HasSubstr(check));
  const ProgramRun version = runHost({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  // MatchesRegex must match the whole output, the trailing newline included, so nothing more may
  // be printed.
  EXPECT_THAT(version.out,
              ::testing::MatchesRegex("quillmark-host [0-9.]+ \\(plugin interface build 95\\)\n"));
}

TEST(HostCommandLine, OptionEqualsValueAndDoubleDashWork) {
  // The = form of both options: --trace=- sends the 242-line trace of two frames to standard
  // output.
  const ProgramRun equals = runHost({"run", "--frames=2", "--trace=-"});
  EXPECT_EQ(equals.exitStatus, 0) << equals.err;
  EXPECT_EQ(lines(equals.out).size(), 2u * 121u);
  // After "--" the module path is read as a positional argument, not as an option.
  const ProgramRun dashed = runHost({"info", "--", QUILLMARK_DEFAULT_PLUGIN});
  EXPECT_EQ(dashed.exitStatus, 0) << dashed.err;
  EXPECT_THAT(dashed.out, HasSubstr("\"pluginClass\":\"Quillmark\""));
}

// What a module prints while the trace goes to standard output goes to
// standard error, so the trace stays JSON Lines.
TEST(HostRunModuleOutput, StaysOutOfTheTrace) {
  // The same check runs with the trace on standard output and without --trace; in both, standard
  // output holds just the one frame line, so the module's cout and printf text must have gone to
  // standard error.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"run", "--plugin", QUILLMARK_BROKEN_CHATTY, "--trace", "-"},
        {"run", "--plugin", QUILLMARK_BROKEN_CHATTY}}) {
    const ProgramRun run = runHost(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "[\"Frame\",0]\n");
    EXPECT_THAT(run.err, HasSubstr("chatty: cout while drawing"));
    EXPECT_THAT(run.err, HasSubstr("chatty: printf while drawing"));
  }
}

// Whether the process in this /proc folder runs: exists and is no zombie
// (one whose parent was killed may wait a while to be reaped).
bool runs(const fs::path& process) {
  // The /proc stat line is "pid (name) state ...". The name may hold spaces or ')', so the last
  // ')' is found and the state letter sits two characters after it; an unreadable file means the
  // process is gone.
  std::ifstream stat(process / "stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t afterName = line.rfind(')');
  return afterName != std::string::npos && afterName + 2 < line.size() &&
         line[afterName + 2] != 'Z';
}

// Whether a process of this name still runs, waiting a little for one that
// was just killed to be gone.
bool processNamedRuns(const std::string& name) {
  // Up to 40 scans 50 ms apart, about 2 seconds. The first scan with no match returns false; a
  // match still present after every scan returns true.
  for (int attempt = 0; attempt < 40; ++attempt) {
    bool found = false;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream comm(entry.path() / "comm");
      std::string seen;
      // comm holds the process name without its newline; a name is counted only while runs()
      // reports the process is not a zombie.
      if (std::getline(comm, seen) && seen == name && runs(entry.path())) found = true;
    }
    if (!found) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A module that forks a process holding the validator's pipe: the check is
// judged when its own child ends, and the forked process ends with it.
TEST(HostValidateChildren, AProcessTheModuleForkedNeitherDelaysNorOutlivesTheCheck) {
  // The 30-second limit bounds the run if the forked process were to hold the check open.
  const ProgramRun run = runHost({"validate", "--plugin", QUILLMARK_BROKEN_FORKS_IN_DRAW, "--check",
                                  "create-delete", "--time-limit", "30"});
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("create-delete: passed"));
  // The forked process must not outlive the validator's run.
  EXPECT_FALSE(processNamedRuns("qm-straggler"));
}

// The first child process of `pid`, once it has one.
pid_t firstChildOf(pid_t pid) {
  // This file lists the pids of the thread's children, separated by spaces; only the first is
  // read. The loop waits up to 200 × 25 ms, about 5 seconds, for the validator to start its check.
  // 0 means none was seen, which the test reads as a kernel that does not list children.
  const std::string path =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::ifstream children(path);
    pid_t child = 0;
    if (children >> child) return child;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return 0;
}

bool gone(pid_t pid) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    // Polls up to 200 × 25 ms, about 5 seconds, so a child that takes a moment to exit after its
    // parent is killed still counts as gone.
    if (!runs("/proc/" + std::to_string(pid))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// Terminating the validator ends the check that was running in its child.
TEST(HostValidateChildren, EndWithTheValidatorWhenItIsTerminated) {
  // The host is forked and exec'd here rather than through runHost, so the test holds its pid and
  // can signal it while the check is still running.
  const pid_t validator = fork();
  ASSERT_GE(validator, 0);
  if (validator == 0) {
    // Both output streams go to /dev/null so the validator's text does not mix with the test's own
    // output.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execl(QUILLMARK_HOST_PROGRAM, QUILLMARK_HOST_PROGRAM, "validate", "--plugin",
          QUILLMARK_BROKEN_HANGS_IN_DRAW, "--check", "scenes", "--time-limit", "600",
          static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit leaves the forked copy of the test process without
    // running its exit handlers or flushing its copied stdio buffers.
    _exit(127);
  }
  const pid_t child = firstChildOf(validator);
  // Before skipping, the validator is killed and reaped, so no hanging check is left behind.
  if (child == 0) {
    kill(validator, SIGKILL);
    waitpid(validator, nullptr, 0);
    GTEST_SKIP() << "this kernel does not list a process's children";
  }
  // SIGTERM, not SIGKILL, so the validator can take its check's child down with it.
  kill(validator, SIGTERM);
  int status = 0;
  waitpid(validator, &status, 0);
  // The validator must still end by SIGTERM itself, not by exiting after it has handled the
  // signal.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(gone(child)) << "the check's child " << child << " outlived the validator";
}

struct NoModule {
  const char* name;
  std::string path;
  const char* says;
};

class HostValidateNoModule : public ::testing::TestWithParam<NoModule> {};

// What is no module at all is bad input to validate too: one line, status 2,
// and no check run.
TEST_P(HostValidateNoModule, IsOneLineAndStatusTwo) {
  const ProgramRun run = runHost({"validate", "--plugin", GetParam().path});
  EXPECT_EQ(run.exitStatus, 2);
  // Exactly one line, the program name, the path and the reason, with nothing written on standard
  // output.
  EXPECT_THAT(lines(run.err), ::testing::ElementsAre(std::string("quillmark-host: ") +
                                                     GetParam().path + ": " + GetParam().says));
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostValidateNoModule,
    ::testing::Values(
        NoModule{"Missing", QUILLMARK_TEST_SCRATCH_DIR "/absent.so", "no such plugin module"},
        NoModule{"NotAModule", QUILLMARK_HOST_TESTS_DIR "/CMakeLists.txt",
                 "not a loadable module: not an ELF file"},
        NoModule{"Directory", QUILLMARK_HOST_TESTS_DIR, "is a directory, not a plugin module"}),
    [](const auto& info) { return std::string(info.param.name); });

// A thread left running fails the check, which leaves the module loaded
// rather than crash when it would be closed under the thread.
TEST(HostValidateThreads, AThreadLeftRunningFailsTheCheckNamingIt) {
  const ProgramRun run =
      runHost({"validate", "--plugin", QUILLMARK_BROKEN_LEAVES_THREAD, "--check", "load-unload"});
  EXPECT_EQ(run.exitStatus, 1);
  // The failure goes on standard output as the check's verdict, naming the cycle in which the
  // thread was found; the exit status is 1.
  EXPECT_THAT(run.out, HasSubstr("load-unload: failed: after load/unload cycle 1: 1 thread(s) the "
                                 "module started still run after it was taken down"));
}

}  // namespace
}  // namespace quillmark::host::test

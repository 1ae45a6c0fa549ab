// The real quillmark-host program where one run is not the whole case (the
// single runs are the table in program_cases.json): a run that starts from
// what an earlier one reported, and the processes a check leaves or is
// stopped with.

#include "host/tests/support/host_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/platform/path_form.h"
#include "host/platform/process.h"
#include "text/command_line_word.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#endif

namespace quillmark::host::test {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

// A failing generated scene is written where the report says: the scene
// file, which `run` reads and which shows the failure again there, and,
// where the build draws pictures, the expected and drawn frames as pictures.
TEST(HostValidate, AFailingSceneIsWrittenWhereTheReportSaysAndRunShowsIt) {
  const fs::path folder = QUILLMARK_TEST_SCRATCH_DIR "/failures";
  fs::remove_all(folder);
  const std::string module = brokenModule("wrong_panel");
  const ProgramRun run = runHost(
      {"validate", "--json", "--seed", "2", "--plugin", module, "--artifacts", folder.string()});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  // Every check before the panel's passes.
  const nlohmann::json& checks = report["checks"];
  std::size_t at = 0;
  for (; at < checks.size() && checks[at]["name"] != "quillmark-panel"; ++at)
    EXPECT_EQ(checks[at]["result"], "passed") << checks[at]["name"];
  ASSERT_LT(at, checks.size()) << run.out;
  const nlohmann::json& panel = checks[at];
  ASSERT_EQ(panel["result"], "failed") << run.out;
  EXPECT_THAT(panel["message"].get<std::string>(), ::testing::StartsWith("generated scene "));
  const std::string scene = panel["scene"].get<std::string>();
  // The folder given, though on Windows named in its own form.
  EXPECT_TRUE(fs::equivalent(fs::path(scene).parent_path(), folder)) << scene;
  EXPECT_TRUE(std::regex_match(fs::path(scene).filename().string(),
                               std::regex("quillmark-panel-seed-2-scene-[0-9]+\\.scene\\.json")))
      << scene;
  // Pictures of the expected and drawn frames.
  ASSERT_EQ(panel["pictures"].size(), 2u);
  std::string written = scene;
  for (const nlohmann::json& picture : panel["pictures"]) {
    EXPECT_EQ(fileBytes(picture.get<std::string>()).substr(1, 3), "PNG") << picture;
    written += ", " + picture.get<std::string>();
  }
  // After the program's own path, which Windows gives in its own form, as
  // it gives the plugin's.
  const std::string drawScene = panel["drawScene"].get<std::string>();
  std::string command = " run --plugin " + text::commandLineWord(platform::systemPath(module)) +
                        " --scene " + text::commandLineWord(scene);
  command += " --png " + text::commandLineWord(scene.substr(0, scene.size() - 11) + ".run.png");
#ifdef _WIN32
  EXPECT_THAT(drawScene, ::testing::EndsWith(command));
#else
  EXPECT_EQ(drawScene, QUILLMARK_HOST_PROGRAM + command);
#endif
  // Over the written scene Quillmark draws the panels the scene calls for
  // and the broken module does not: the failure, shown again by `run`.
  const ProgramRun ours = runHost({"run", "--scene", scene});
  const ProgramRun theirs = runHost({"run", "--plugin", module, "--scene", scene});
  ASSERT_EQ(ours.exitStatus, 0) << ours.err;
  ASSERT_EQ(theirs.exitStatus, 0) << theirs.err;
  EXPECT_NE(ours.out, theirs.out);

  // In text, the lines under the failure name the same files.
  const ProgramRun text = runHost({"validate", "--check", "quillmark-panel", "--seed", "2",
                                   "--plugin", module, "--artifacts", folder.string()});
  EXPECT_THAT(text.out,
              HasSubstr("\n  draw the scene: " + drawScene + "\n  written: " + written + "\n"));
}

// Two draws of the same scene differ: the scene as written draws two
// different frames through `run` as well (the module draws the time).
TEST(HostValidate, ASceneThatDrawsDifferentlyTwiceDoesSoThroughRun) {
  const fs::path folder = QUILLMARK_TEST_SCRATCH_DIR "/failures-twice";
  fs::remove_all(folder);
  const std::string module = brokenModule("draws_differently");
  const ProgramRun run = runHost({"validate", "--json", "--check", "scenes", "--plugin", module,
                                  "--artifacts", folder.string()});
  EXPECT_EQ(run.exitStatus, 1);
  const nlohmann::json check = nlohmann::json::parse(run.out)["checks"][0];
  ASSERT_TRUE(check.contains("scene")) << run.out;
  const ProgramRun again =
      runHost({"run", "--plugin", module, "--scene", check["scene"].get<std::string>(), "--frames",
               "2", "--trace", "-"});
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  std::vector<std::string> texts;
  std::istringstream lines(again.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("DrawString") != std::string::npos) texts.push_back(line);
  }
  ASSERT_EQ(texts.size(), 2u) << again.out;
  EXPECT_NE(texts[0], texts[1]);
}

#ifndef _WIN32

// Whether the process in this /proc folder runs: exists and is no zombie
// (one whose parent was killed may wait a while to be reaped).
bool runs(const fs::path& process) {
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
  for (int attempt = 0; attempt < 40; ++attempt) {
    bool found = false;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream comm(entry.path() / "comm");
      std::string seen;
      if (std::getline(comm, seen) && seen == name && runs(entry.path())) found = true;
    }
    if (!found) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A module that forks a process holding the validator's pipe: the check is
// judged when its own child ends, not delayed by the forked process, which
// fails it and ends with it. (Windows has no fork.)
TEST(HostValidateChildren, AProcessTheModuleForkedNeitherDelaysNorOutlivesTheCheck) {
  const ProgramRun run = runHost({"validate", "--plugin", brokenModule("forks_in_draw"), "--check",
                                  "create-delete", "--time-limit", "30"});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("create-delete: failed: the module left 1 process running after "
                                 "it was taken down (the validator ended it)"));
  EXPECT_FALSE(processNamedRuns("qm-straggler"));
}

// The first child process of `pid`, once it has one.
pid_t firstChildOf(pid_t pid) {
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
    if (!runs("/proc/" + std::to_string(pid))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// Terminating the validator ends the check that was running in its child.
// (On Windows the child's job object ends it, whatever ends the validator.)
TEST(HostValidateChildren, EndWithTheValidatorWhenItIsTerminated) {
  const std::string module = brokenModule("hangs_in_draw");
  const pid_t validator = fork();
  ASSERT_GE(validator, 0);
  if (validator == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execl(QUILLMARK_HOST_PROGRAM, QUILLMARK_HOST_PROGRAM, "validate", "--plugin", module.c_str(),
          "--check", "scenes", "--time-limit", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  const pid_t child = firstChildOf(validator);
  if (child == 0) {
    kill(validator, SIGKILL);
    waitpid(validator, nullptr, 0);
    GTEST_SKIP() << "this kernel does not list a process's children";
  }
  kill(validator, SIGTERM);
  int status = 0;
  waitpid(validator, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(gone(child)) << "the check's child " << child << " outlived the validator";
}

#endif

// A process a module starts and leaves running is ended before the host
// reports, and the module named, whichever command ran it: on Linux a
// daemon in a session of its own (fork, setsid, fork), out of reach of its
// process group and of the parent-death signal, which the host keeps under
// itself; on Windows a process it starts, which the host's job holds (a
// check's child's, the validator's, or both).
TEST(HostModuleProcesses, AProcessTheModuleLeftIsEndedAndNamed) {
#ifdef _WIN32
  const std::string module = brokenModule("starts_process");
#else
  const std::string module = brokenModule("daemonizes");
#endif
  const std::string trace = scratchFile("left-process.trace.jsonl", "");
  struct Command {
    std::vector<std::string> arguments;
    std::string says;
  };
  const Command commands[] = {
      {{"run", "--plugin", module, "--trace", trace},
       module + " left 1 process running after it was taken down"},
      {{"profile", "--plugin", module, "--frames", "2"},
       module + " left 1 process running after it was taken down"},
      {{"validate", "--plugin", module, "--check", "process-state"},
       "process-state: failed: the module left 1 process running after it was taken down"},
      {{"validate", "--in-process", "--plugin", module, "--check", "process-state"},
       "process-state: failed: the module left 1 process running after it was taken down"}};
  for (const Command& command : commands) {
    SCOPED_TRACE(command.arguments.front());
    const ProgramRun run = runHost(command.arguments);
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    EXPECT_THAT(run.out + run.err, HasSubstr(command.says));
#ifndef _WIN32
    EXPECT_FALSE(processNamedRuns("qm-daemon"));
#endif
  }
}

}  // namespace
}  // namespace quillmark::host::test

// run's outputs as a careless user or an attacker names them: an output that
// is an input or another output, by whatever path; a folder that is missing
// or cannot be written; the names of descriptors; a disk that fills up. Each
// case checks the exit status, the one line, that the files the user had
// are byte- and mode-identical, and that nothing is left beside them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/tests/support/host_program.h"

namespace quillmark::host::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

// What a file is to the user: its kind, bytes and permission bits.
struct Seen {
  std::string kind;
  std::string bytes;
  unsigned mode = 0;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << seen.kind << " mode " << std::oct << seen.mode << std::dec << " \"" << seen.bytes
             << "\"";
}

// A folder of the user's files: a scene, the module, a trace and a picture
// of their own with modes of their own, and links to them.
class UsersFolder {
 public:
  explicit UsersFolder(const std::string& name)
      : folder_(fs::path(QUILLMARK_TEST_SCRATCH_DIR) / ("outputs-" + name)) {
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored_);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(fs::path(QUILLMARK_HOST_TESTS_DIR) / "goldens/four-cars.scene.json",
                  at("scene.json"));
    fs::copy_file(QUILLMARK_DEFAULT_PLUGIN, at("module.so"));
    write("trace.jsonl", "the user's trace\n", 0600);
    write("picture.png", "the user's picture\n", 0640);
    fs::create_hard_link(at("scene.json"), at("scene-hard-link.json"));
    fs::create_symlink("scene.json", at("scene-link.json"));
    fs::create_symlink("trace.jsonl", at("trace-link.jsonl"));
    fs::create_directory(at("read-only"));
    fs::permissions(at("read-only"), fs::perms::owner_read | fs::perms::owner_exec);
    before_ = seen();
  }
  ~UsersFolder() {
    fs::permissions(at("read-only"), fs::perms::owner_all, fs::perm_options::add, ignored_);
  }

  // `name` in the folder; "@/x" in a case's arguments stands for it.
  std::string at(const std::string& name) const { return (folder_ / name).string(); }

  std::map<std::string, Seen> seen() const {
    std::map<std::string, Seen> files;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      Seen file;
      const fs::file_status status = fs::symlink_status(entry.path());
      file.kind = fs::is_symlink(status)     ? "link to " + fs::read_symlink(entry.path()).string()
                  : fs::is_directory(status) ? "folder"
                                             : "file";
      if (file.kind == "file") file.bytes = fileBytes(entry.path().string());
      file.mode = static_cast<unsigned>(status.permissions()) & 07777;
      files[entry.path().filename().string()] = file;
    }
    return files;
  }
  const std::map<std::string, Seen>& before() const { return before_; }

  // The names in the folder now that were not there before.
  std::vector<std::string> added() const {
    std::vector<std::string> names;
    for (const auto& [name, file] : seen())
      if (!before_.count(name)) names.push_back(name);
    return names;
  }

 private:
  void write(const std::string& name, const std::string& text, unsigned mode) {
    std::ofstream(at(name), std::ios::binary) << text;
    fs::permissions(at(name), static_cast<fs::perms>(mode));
  }

  fs::path folder_;
  std::error_code ignored_;
  std::map<std::string, Seen> before_;
};

// "@/x" as the folder's x, "%name" as the broken module of that name.
std::vector<std::string> inFolder(const UsersFolder& folder, std::vector<std::string> arguments) {
  for (std::string& argument : arguments) {
    if (argument.rfind("@/", 0) == 0) argument = folder.at(argument.substr(2));
    if (argument.rfind("%", 0) == 0) argument = brokenModule(argument.substr(1));
  }
  return arguments;
}

// The program with these arguments, started by the shell command `shell`
// ({command} standing for it).
ProgramRun runHostIn(const std::string& shell, const std::vector<std::string>& arguments) {
  ProgramStart start;
  start.arguments = arguments;
  start.shell = shell;
  return runProgram(start);
}

struct Refused {
  const char* name;
  std::vector<std::string> arguments;  // after `run`
  const char* says;                    // the line, after "quillmark-host: " and the path
  bool needsUnprivileged = false;      // root may write in any folder
};

class HostRunOutputRefused : public ::testing::TestWithParam<Refused> {};

// Refused before the module is loaded or anything is written: status 2, one
// line, every file as it was and nothing beside them.
TEST_P(HostRunOutputRefused, IsOneLineAndStatusTwoWithEveryFileAsItWas) {
  const Refused& refused = GetParam();
  if (refused.needsUnprivileged && geteuid() == 0)
    GTEST_SKIP() << "root writes in a folder without write permission";
  const UsersFolder folder(refused.name);
  std::vector<std::string> arguments = {"run"};
  for (const std::string& argument : inFolder(folder, refused.arguments))
    arguments.push_back(argument);
  const ProgramRun run = runHost(arguments);
  EXPECT_EQ(run.exitStatus, 2) << run.err;
  ASSERT_EQ(linesOf(run.err).size(), 1u) << run.err;
  EXPECT_THAT(run.err, HasSubstr(refused.says)) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(folder.seen(), folder.before());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostRunOutputRefused,
    ::testing::Values(
        Refused{"TraceIsTheScene",
                {"--scene", "@/scene.json", "--trace", "@/scene.json"},
                "scene.json: --trace would write over --scene"},
        Refused{"TraceIsTheSceneByAnotherPath",
                {"--scene", "@/scene.json", "--trace", "@/./scene.json"},
                "--trace would write over --scene"},
        Refused{"TraceIsTheSceneByAHardLink",
                {"--scene", "@/scene.json", "--trace", "@/scene-hard-link.json"},
                "--trace would write over --scene"},
        Refused{"PictureIsTheSceneByASymbolicLink",
                {"--scene", "@/scene.json", "--png", "@/scene-link.json"},
                "--png would write over --scene"},
        Refused{"TraceIsTheModule",
                {"--plugin", "@/module.so", "--trace", "@/./module.so"},
                "--trace would write over --plugin"},
        Refused{"PictureIsTheTrace",
                {"--trace", "@/trace.jsonl", "--png", "@/trace-link.jsonl"},
                "--png would write over --trace"},
        Refused{"SheetIsThePicture",
                {"--png", "@/picture.png", "--sheet", "@/./picture.png"},
                "--sheet would write over --png"},
        Refused{"SheetIsTheScene",
                {"--scene", "@/scene.json", "--sheet", "@/scene-hard-link.json"},
                "--sheet would write over --scene"},
        Refused{"PictureIsTheTraceNotYetMade",
                {"--trace", "@/new.out", "--png", "@/./new.out"},
                "--png would write over --trace"},
        Refused{"BothToStandardOutput",
                {"--trace", "-", "--png", "/dev/stdout"},
                "/dev/stdout: --png would write over --trace \"-\""},
        Refused{"MissingFolder", {"--trace", "@/absent/trace.jsonl"}, ": cannot write: no folder"},
        Refused{"AFileForAFolder",
                {"--trace", "@/trace.jsonl/x"},
                ": cannot write: " QUILLMARK_TEST_SCRATCH_DIR
                "/outputs-AFileForAFolder/trace.jsonl is not a folder"},
        Refused{"AFolder", {"--png", "@/read-only"}, "read-only: cannot write: it is a directory"},
        Refused{"ADescriptorNotOpen",
                {"--trace", "/dev/fd/9"},
                "/dev/fd/9: cannot write: descriptor 9 is not open"},
        Refused{"BeforeTheModuleLoads",
                {"--plugin", "%crashes_in_onload", "--trace", "@/absent/x"},
                ": cannot write: no folder"},
        Refused{"UnwritableFolder",
                {"--trace", "@/read-only/trace.jsonl"},
                "read-only/trace.jsonl: cannot write: Permission denied",
                true}),
    [](const auto& info) { return std::string(info.param.name); });

// Written whole, with nothing left beside: a replaced file keeps its mode,
// a link its place, and any name the system takes is a name for an output.
TEST(HostRunOutputs, AReplacedFileKeepsItsModeAndALinkStaysALink) {
  const UsersFolder folder("KeepsMode");
  const ProgramRun run =
      runHost({"run", "--trace", folder.at("trace-link.jsonl"), "--png", folder.at("picture.png")});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto now = folder.seen();
  EXPECT_EQ(now.at("trace.jsonl").mode, 0600u);
  EXPECT_THAT(now.at("trace.jsonl").bytes, ::testing::StartsWith("[\"Frame\",0]\n"));
  EXPECT_EQ(now.at("trace-link.jsonl"), folder.before().at("trace-link.jsonl"));
  EXPECT_EQ(now.at("picture.png").mode, 0640u);
  EXPECT_EQ(now.at("picture.png").bytes.substr(1, 3), "PNG");
  EXPECT_THAT(folder.added(), ElementsAre());
}

TEST(HostRunOutputs, ANewFileGetsTheUsualModeAndAnyNameTheSystemTakes) {
  const UsersFolder folder("LongName");
  const std::string longest(255, 'n');
  const ProgramRun run = runHost({"run", "--trace", folder.at(longest)});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(folder.seen().at(longest).mode, 0666u & ~mask);
  EXPECT_THAT(folder.added(), ElementsAre(longest));
}

// The names of descriptors write to them, through the caller's redirection.
struct ThroughDescriptor {
  const char* name;
  std::string redirection;  // "@/x" is the folder's x
  std::vector<std::string> arguments;
  const char* file;  // where the trace must be, in the folder; "" for standard error
};

class HostRunOutputThroughDescriptor : public ::testing::TestWithParam<ThroughDescriptor> {};

TEST_P(HostRunOutputThroughDescriptor, WritesWhereTheCallerSentIt) {
  const ThroughDescriptor& through = GetParam();
  const UsersFolder folder(through.name);
  std::string redirection = through.redirection;
  if (const auto at = redirection.find("@/"); at != std::string::npos)
    redirection.replace(at, 2, folder.at(""));
  const bool wasLink = fs::is_symlink("/dev/stdout");
  const ProgramRun run = runHostIn("{command} " + redirection, through.arguments);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string trace =
      std::string(through.file).empty() ? run.err : fileBytes(folder.at(through.file));
  // The default scene's one frame, as the approved trace has it.
  EXPECT_EQ(trace, fileBytes(std::string(QUILLMARK_HOST_TESTS_DIR) +
                             "/goldens/default-scene.trace.approved.jsonl"));
  EXPECT_EQ(fs::is_symlink("/dev/stdout"), wasLink);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostRunOutputThroughDescriptor,
    ::testing::Values(ThroughDescriptor{"StandardOutputToAFile",
                                        ">@/sent.jsonl",
                                        {"run", "--trace", "/dev/stdout"},
                                        "sent.jsonl"},
                      ThroughDescriptor{"StandardOutputPiped",
                                        "| cat >@/piped.jsonl",
                                        {"run", "--trace", "/dev/stdout"},
                                        "piped.jsonl"},
                      ThroughDescriptor{"ProcSelfDescriptor",
                                        ">@/proc.jsonl",
                                        {"run", "--trace", "/proc/self/fd/1"},
                                        "proc.jsonl"},
                      ThroughDescriptor{"DescriptorThree",
                                        ">/dev/null 3>@/three.jsonl",
                                        {"run", "--trace", "/dev/fd/3"},
                                        "three.jsonl"},
                      ThroughDescriptor{
                          "StandardError", ">/dev/null", {"run", "--trace", "/dev/stderr"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An output that cannot be completed leaves every output as it was: the
// picture is not put in place before the trace is known to be whole.
struct Lost {
  const char* name;
  std::string before;  // shell text before the program
  std::vector<std::string> arguments;
  const char* says;
};

class HostRunOutputLost : public ::testing::TestWithParam<Lost> {};

TEST_P(HostRunOutputLost, FailsNamingThePathAndTheReasonWithEveryFileAsItWas) {
  const Lost& lost = GetParam();
  const UsersFolder folder(lost.name);
  std::vector<std::string> arguments = {"run"};
  for (const std::string& argument : inFolder(folder, lost.arguments))
    arguments.push_back(argument);
  const ProgramRun run = runHostIn(lost.before + "{command}", arguments);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_THAT(linesOf(run.err),
              ElementsAre(std::string("quillmark-host: ") + inFolder(folder, {lost.says})[0]))
      << run.err;
  EXPECT_EQ(folder.seen(), folder.before());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostRunOutputLost,
                         ::testing::Values(Lost{"TraceOnAFullDisk",
                                                "",
                                                {"--trace", "/dev/full", "--png", "@/picture.png"},
                                                "/dev/full: cannot write: No space left on device"},
                                           Lost{"TraceOverTheSizeLimit",
                                                "ulimit -f 8 && ",
                                                {"--frames", "50", "--trace", "@/trace.jsonl",
                                                 "--png", "@/picture.png"},
                                                "@/trace.jsonl: cannot write: File too large"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file system that fills up while the trace is written (a small tmpfs,
// which only root may mount): a write error naming the file and the
// system's reason, and the user's trace there as it was, mode included, with
// nothing beside it.
TEST(HostRunOutputs, AFileSystemThatFillsUpLeavesTheTraceAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system takes root";
  const fs::path disk = fs::path(QUILLMARK_TEST_SCRATCH_DIR) / "outputs-small-disk";
  umount2(disk.c_str(), MNT_DETACH);  // left by a run that was cut short
  fs::remove_all(disk);
  fs::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    const fs::path& disk;
    ~Unmount() { umount2(disk.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string trace = (disk / "trace.jsonl").string();
  std::ofstream(trace, std::ios::binary) << "the user's trace\n";
  fs::permissions(trace, fs::perms::owner_read | fs::perms::owner_write);

  // Some 4 KiB a frame: far more than the file system holds.
  const ProgramRun run = runHostIn("{command}", {"run", "--frames", "100", "--trace", trace});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_THAT(linesOf(run.err),
              ElementsAre("quillmark-host: " + trace + ": cannot write: No space left on device"));
  EXPECT_EQ(fileBytes(trace), "the user's trace\n");
  EXPECT_EQ(fs::status(trace).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(disk))
    names.push_back(entry.path().filename().string());
  EXPECT_THAT(names, ElementsAre("trace.jsonl"));
}

}  // namespace
}  // namespace quillmark::host::test

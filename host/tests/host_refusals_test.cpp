// What quillmark-host refuses, run as a user runs it: modules and scene files
// that are not what they claim (a FIFO, a device, a cut-short copy, an
// `exports` that is no descriptor, addresses outside the module), each
// refused with one line naming it and why, exit status 2, and nothing it
// would have written touched. Tests run as root, where "permission denied"
// cannot be provoked; the system's reasons are shown by the ones that can
// (a symbolic link loop, a file used as a folder).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/tests/support/host_program.h"

namespace quillmark::host::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kScratch = QUILLMARK_TEST_SCRATCH_DIR;

// AddressSanitizer pads each global it guards (a 4-byte int becomes 32)
// and reserves terabytes of address space.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A scratch name of this test process alone: CTest runs cases in parallel.
std::string ownName(const std::string& name) {
  return std::to_string(static_cast<long>(getpid())) + "-" + name;
}

// A copy of our own module, cut to `size` bytes or with one byte changed.
std::string cutModule(const std::string& name, std::size_t size) {
  return scratchFile(name, bytesOf(QUILLMARK_DEFAULT_PLUGIN).substr(0, size));
}
std::string moduleWithByte(const std::string& name, std::size_t at, char value) {
  std::string bytes = bytesOf(QUILLMARK_DEFAULT_PLUGIN);
  bytes.at(at) = value;
  return scratchFile(name, bytes);
}
std::size_t moduleSize() { return std::filesystem::file_size(QUILLMARK_DEFAULT_PLUGIN); }

std::string fifo(const std::string& name) {
  const std::string path = kScratch + "/" + name;
  std::filesystem::remove(path);
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  return path;
}

std::string symlinkLoop(const std::string& name) {
  const std::string path = kScratch + "/" + name;
  std::filesystem::create_directories(kScratch);
  std::filesystem::remove(path);
  std::filesystem::create_symlink(name, path);  // names itself
  return path;
}

// A file used as a folder on the way to the name.
std::string underAFile(const std::string& name) {
  return scratchFile(ownName("plain-file"), "x") + "/" + name;
}

// What the program would write, there before it runs with these contents.
struct Outputs {
  std::string trace = scratchFile(ownName("existing.trace.jsonl"), "an earlier trace\n");
  std::string png = scratchFile(ownName("existing.png"), "an earlier picture\n");
  std::vector<std::string> arguments() const { return {"--trace", trace, "--png", png}; }
  void expectUntouched() const {
    EXPECT_EQ(bytesOf(trace), "an earlier trace\n");
    EXPECT_EQ(bytesOf(png), "an earlier picture\n");
  }
};

// One refusal: exit status 2, one line on standard error holding `says`,
// nothing on standard output, the outputs untouched.
void expectRefused(const ProgramRun& run, const Outputs& outputs, const std::string& says) {
  EXPECT_EQ(run.exitStatus, 2) << run.err;
  EXPECT_THAT(run.err, HasSubstr(says));
  EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
  EXPECT_THAT(run.err, Not(HasSubstr("terminate")));
  EXPECT_EQ(run.out, "");
  outputs.expectUntouched();
}

struct Refusal {
  const char* name;
  std::function<std::string()> path;  // made when the case runs
  std::string says;                   // after "PATH: " (the path as shown, see `shown`)
  std::string shown = "";             // the path as the message shows it, when not as it is
};

class HostRefusesModule : public ::testing::TestWithParam<Refusal> {};

TEST_P(HostRefusesModule, RunAndInfoExitTwoNamingTheModuleAndWhy) {
  const Refusal& refusal = GetParam();
  const std::string path = refusal.path();
  const std::string shown = refusal.shown.empty() ? path : refusal.shown;
  const Outputs outputs;
  std::vector<std::string> arguments = {"run", "--plugin", path};
  for (const std::string& each : outputs.arguments()) arguments.push_back(each);
  expectRefused(runHost(arguments), outputs, shown + ": " + refusal.says);
  // info reads the descriptor's texts: everything refused before the plugin
  // is made is refused by info too.
  if (refusal.says.rfind("createEntry returned", 0) != 0) {
    expectRefused(runHost({"info", "--plugin", path}), outputs, shown + ": " + refusal.says);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostRefusesModule,
    ::testing::Values(
        Refusal{"Fifo", [] { return fifo("module.fifo"); }, "is a FIFO, not a plugin module"},
        Refusal{"Device", [] { return std::string("/dev/zero"); },
                "is a device, not a plugin module"},
        Refusal{"SymlinkLoop", [] { return symlinkLoop("module-loop.so"); },
                "cannot read the plugin module: Too many levels of symbolic links"},
        Refusal{"UnderAFile", [] { return underAFile("module.so"); },
                "cannot read the plugin module: Not a directory"},
        Refusal{"NewlineInName", [] { return kScratch + "/no\nsuch.so"; }, "no such plugin module",
                "\"" + kScratch + "/no\\nsuch.so\""},
        Refusal{"EmptyFile", [] { return cutModule("empty.so", 0); },
                "not a loadable module: not an ELF file"},
        Refusal{"CutInProgramHeaders", [] { return cutModule("cut-100.so", 100); },
                "not a loadable module: truncated: its program headers end past the end"},
        Refusal{"CutInHalf", [] { return cutModule("cut-half.so", moduleSize() / 2); },
                "not a loadable module: truncated: its section headers end past the end"},
        Refusal{"CutByOneByte", [] { return cutModule("cut-1.so", moduleSize() - 1); },
                "not a loadable module: truncated: its section headers end past the end"},
        Refusal{"ThirtyTwoBit", [] { return moduleWithByte("elf32.so", 4, 1); },
                "not a loadable module: not a 64-bit x86-64 ELF module (class 1, machine 62)"},
        Refusal{"AnotherMachine",
                [] { return moduleWithByte("aarch64.so", 18, static_cast<char>(183)); },
                "not a loadable module: not a 64-bit x86-64 ELF module (class 2, machine 183)"},
        Refusal{"ExportsIsAnInt", [] { return std::string(QUILLMARK_BROKEN_EXPORTS_IS_INT); },
                std::string("`exports` is ") + (kUnderAddressSanitizer ? "32" : "4") +
                    " bytes, smaller than a 64-byte descriptor"},
        Refusal{"ExportsIsAFunction",
                [] { return std::string(QUILLMARK_BROKEN_EXPORTS_IS_FUNCTION); },
                "`exports` is a function, not a descriptor"},
        Refusal{"TextOutsideModule",
                [] { return std::string(QUILLMARK_BROKEN_TEXT_OUTSIDE_MODULE); },
                "the descriptor's displayName is not text inside the module"},
        Refusal{"EntryMadeUp", [] { return std::string(QUILLMARK_BROKEN_ENTRY_MADE_UP); },
                "createEntry returned an address that is not a plugin handle of the module"},
        Refusal{"EntryReadOnly", [] { return std::string(QUILLMARK_BROKEN_ENTRY_READ_ONLY); },
                "createEntry returned an address that is not a plugin handle of the module"},
        Refusal{"LacksBaseClass", [] { return std::string(QUILLMARK_BROKEN_LACKS_BASE_CLASS); },
                "not a loadable module: undefined symbol: "}),
    [](const auto& info) { return std::string(info.param.name); });

// Which of the base class's symbols the loader misses first depends on the
// compiler ("typeinfo for ..." with GCC, "...::onLoad()" with Clang); each
// is named as the source names it, not mangled.
TEST(HostRefusesModule, MissingSymbolsAreNamedDemangled) {
  const ProgramRun run = runHost({"info", "--plugin", QUILLMARK_BROKEN_LACKS_BASE_CLASS});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_THAT(run.err, HasSubstr("undefined symbol: "));
  EXPECT_THAT(run.err, HasSubstr("BakkesMod::Plugin::BakkesModPlugin"));
  EXPECT_THAT(run.err, Not(HasSubstr("_Z")));
}

// A cut-short module used to kill the program with SIGBUS inside the
// system's loader; every cut must now be refused before the loader sees it.
TEST(HostRefusesModule, EveryCutOfOurModuleIsRefusedNotCrashedOn) {
  const std::size_t size = moduleSize();
  for (std::size_t cut : {std::size_t{63}, std::size_t{64}, size / 8, size / 3, size - 64}) {
    const std::string path = cutModule(ownName("cut.so"), cut);
    const ProgramRun run = runHost({"info", "--plugin", path});
    EXPECT_EQ(run.exitStatus, 2) << cut << ": " << run.err;
    EXPECT_THAT(run.err, HasSubstr(path + ": not a loadable module: ")) << cut;
  }
}

class HostRefusesScene : public ::testing::TestWithParam<Refusal> {};

TEST_P(HostRefusesScene, RunExitsTwoNamingTheSceneAndWhy) {
  const Refusal& refusal = GetParam();
  const std::string path = refusal.path();
  const std::string shown = refusal.shown.empty() ? path : refusal.shown;
  const Outputs outputs;
  std::vector<std::string> arguments = {"run", "--scene", path};
  for (const std::string& each : outputs.arguments()) arguments.push_back(each);
  expectRefused(runHost(arguments), outputs, shown + ": " + refusal.says);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostRefusesScene,
    ::testing::Values(
        Refusal{"Fifo", [] { return fifo("scene.fifo"); }, "is a FIFO, not a scene file"},
        Refusal{"Device", [] { return std::string("/dev/zero"); }, "is a device, not a scene file"},
        Refusal{"Directory", [] { return kScratch; }, "is a directory, not a scene file"},
        Refusal{"SymlinkLoop", [] { return symlinkLoop("scene-loop.json"); },
                "cannot read the scene file: Too many levels of symbolic links"},
        Refusal{"UnderAFile", [] { return underAFile("scene.json"); },
                "cannot read the scene file: Not a directory"},
        Refusal{"Missing", [] { return kScratch + "/absent.json"; }, "no such scene file"},
        Refusal{"NewlineInName", [] { return scratchFile("bad\nname.json", "{\"replay\": 1}"); },
                "replay: expected a boolean", "\"" + kScratch + "/bad\\nname.json\""},
        Refusal{"EscapeInName", [] { return scratchFile("bad\x1b[2Jname.json", "[]"); },
                "(top level): expected an object", "\"" + kScratch + "/bad\\x1b[2Jname.json\""},
        Refusal{"DuplicateKey",
                [] {
                  return scratchFile("duplicate.json",
                                     R"({"players": {"ada": {"camera": {"FOV": 1, "FOV": 2}}}})");
                },
                "players.ada.camera.FOV: duplicate key"},
        Refusal{"TooDeep",
                [] {
                  return scratchFile(
                      "deep.json", "{\"x\":" + std::string(100, '[') + std::string(100, ']') + "}");
                },
                [] {
                  std::string path = "x";
                  for (int level = 2; level < 65; ++level) path += "[0]";
                  return path + ": nested deeper than 64 levels";
                }()},
        Refusal{"OneByteTooLarge",
                [] { return scratchFile("large.json", "{}" + std::string((16 << 20) - 1, ' ')); },
                "larger than the 16 MiB a scene may hold"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostSceneFromStandardInput, DashReadsTheSceneFromStandardInput) {
  const std::string scene = scratchFile("from-stdin.json", R"({"players": {"zed": {}},
    "event": {"cars": [{"player": "zed"}]}, "camera": {"view_target": "zed"}})");
  const ProgramRun run = runHostReading("cat '" + scene + "'", {"run", "--scene", "-"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("\"Player Settings: zed\""));
}

// Standard input has no size to check first: the limit holds while reading.
TEST(HostSceneFromStandardInput, RefusedNamingStandardInput) {
  const struct {
    const char* input;
    const char* says;
  } cases[] = {
      {"head -c 20000000 /dev/zero", "standard input: larger than the 16 MiB a scene may hold"},
      {"printf '{\"canvas\": [1, 2], \"canvas\": [3, 4]}'",
       "standard input: canvas: duplicate key"},
      {"printf '{'", "standard input:1:2: not JSON"},
  };
  for (const auto& each : cases) {
    const Outputs outputs;
    std::vector<std::string> arguments = {"run", "--scene", "-"};
    for (const std::string& argument : outputs.arguments()) arguments.push_back(argument);
    expectRefused(runHostReading(each.input, arguments), outputs, each.says);
  }
}

// Running out of memory while reading a scene is one line, not
// std::terminate. The scenes are under the size limit but their parsed
// forms are far larger than the address space the program runs in.
// AddressSanitizer reserves terabytes of address space up front, so a
// limited address space cannot run there.

// Two shapes of scene just under the size limit: an object of a million
// members, each parsed into a node of its own (nlohmann's destructor would
// then ask for one block as large as all of them to free them), and an
// array of a million objects.
TEST(HostSceneOutOfMemory, IsOneLineNotAnAbort) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "address space limits and ASan";
  std::string members = "{\"x\": {\"k0\": 0";
  for (int i = 1; members.size() < (15 << 20); ++i) members += ",\"k" + std::to_string(i) + "\":0";
  std::string elements = "{\"x\": [{}";
  while (elements.size() < (15 << 20)) elements += ",{}";
  for (const std::string& scene : {scratchFile("many-members.json", members + "}}"),
                                   scratchFile("many-elements.json", elements + "]}")}) {
    const Outputs outputs;
    std::vector<std::string> arguments = {"run", "--scene", scene};
    for (const std::string& argument : outputs.arguments()) arguments.push_back(argument);
    expectRefused(runHostInMemory(100 * 1024, arguments), outputs,
                  scene + ": out of memory reading the scene");
    // With memory enough, the same scene reaches the reader, which names the key.
    const ProgramRun roomy = runHost({"run", "--scene", scene});
    EXPECT_EQ(roomy.exitStatus, 2);
    EXPECT_THAT(roomy.err, HasSubstr(scene + ": x: unknown key"));
  }
}

// A drawable that registers another each time it draws: each frame draws
// those registered before it began, so frames 0, 1 and 2 draw 1, 2 and 4.
TEST(HostRun, DrawablesRegisteredDuringAFrameDrawFromTheNext) {
  const std::string trace = kScratch + "/registers-in-draw.jsonl";
  const ProgramRun run = runHost(
      {"run", "--plugin", QUILLMARK_BROKEN_REGISTERS_IN_DRAW, "--frames", "3", "--trace", trace});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::vector<std::string>> frames;
  for (const std::string& line : lines(readNormalised(trace))) {
    if (line.rfind("[\"Frame\"", 0) == 0) frames.emplace_back();
    if (line.rfind("[\"DrawString\"", 0) == 0) {
      ASSERT_FALSE(frames.empty());
      frames.back().push_back(line.substr(0, line.find(',', 14)));
    }
  }
  const std::vector<std::vector<std::string>> expected = {
      {"[\"DrawString\",\"drawable 0\""},
      {"[\"DrawString\",\"drawable 0\"", "[\"DrawString\",\"drawable 1\""},
      {"[\"DrawString\",\"drawable 0\"", "[\"DrawString\",\"drawable 1\"",
       "[\"DrawString\",\"drawable 2\"", "[\"DrawString\",\"drawable 3\""}};
  EXPECT_EQ(frames, expected);
}

}  // namespace
}  // namespace quillmark::host::test

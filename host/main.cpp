// quillmark-host: loads a plugin module as the host does and runs it over a
// replay scene (run), shows its descriptor (info), or checks how it behaves
// (validate).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
#include "module_loader.h"
#include "run_command.h"
#include "scene_reader.h"
#include "trace_writer.h"
#include "validator.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace quillmark::host;

constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;
constexpr std::uint64_t kLongestTimeLimit = 24 * 60 * 60;

constexpr char kUsage[] =
    "usage:\n"
    "  quillmark-host run [--plugin PATH] [--scene FILE] [--frames N] [--trace FILE|-]\n"
    "                     [--calls] [--png FILE]\n"
    "      Loads the module, draws N frames (default 1) of the scene (default: the\n"
    "      built-in 3-versus-3 replay viewing \"Ada\") and writes the draw trace as JSON\n"
    "      Lines. Without --trace and --png it prints the last frame's trace. --calls\n"
    "      adds the plugin's SDK queries in their places. --png writes the last frame\n"
    "      as a picture (Linux builds only).\n"
    "  quillmark-host info [--plugin PATH]\n"
    "      Prints the module's descriptor as one JSON object.\n"
    "  quillmark-host validate [--plugin PATH] [--seed S] [--json] [--check NAME]\n"
    "                          [--skip NAME]... [--artifacts DIR]\n"
    "                          [--time-limit SECONDS] [--in-process]\n"
    "      Checks the module's descriptor, lifecycle, fault handling and drawing, each\n"
    "      check in a child process with a time limit (default 60 s); exits 0 when all\n"
    "      pass or are skipped, 1 otherwise. --skip leaves a check out. A failing\n"
    "      scene is written as a scene file (and pictures) to DIR, by default a new\n"
    "      folder in the system's temporary folder. --in-process runs them in this\n"
    "      process instead (for a debugger): a crash or hang of the module is then\n"
    "      the validator's own.\n"
    "The default PATH is the Quillmark module of this build:\n  " QUILLMARK_DEFAULT_PLUGIN
    "\n"
    "Exit status 2: bad command line, scene file or module.\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The arguments after the command, as options with or without a value.
class Options {
 public:
  Options(int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i) args_.emplace_back(argv[i]);
  }
  bool flag(const std::string& name) {
    for (std::size_t i = 0; i < args_.size(); ++i) {
      if (args_[i] == name) {
        args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }
  std::optional<std::string> value(const std::string& name) {
    for (std::size_t i = 0; i < args_.size(); ++i) {
      if (args_[i] != name) continue;
      if (i + 1 >= args_.size()) throw UsageError(name + " needs a value");
      std::string result = args_[i + 1];
      args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i),
                  args_.begin() + static_cast<std::ptrdiff_t>(i + 2));
      return result;
    }
    return std::nullopt;
  }
  std::uint64_t number(const std::string& name, std::uint64_t fallback) {
    const auto text = value(name);
    if (!text) return fallback;
    std::size_t used = 0;
    std::uint64_t result = 0;
    try {
      result = std::stoull(*text, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != text->size() || (*text)[0] == '-') {
      throw UsageError(name + ": expected a whole number, got \"" + *text + "\"");
    }
    return result;
  }
  void finish() const {
    if (!args_.empty()) throw UsageError("unknown argument \"" + args_.front() + "\"");
  }

 private:
  std::vector<std::string> args_;
};

int runCommand(Options& options) {
  RunOptions run;
  run.plugin = options.value("--plugin").value_or(QUILLMARK_DEFAULT_PLUGIN);
  run.sceneFile = options.value("--scene");
  run.frames = options.number("--frames", 1);
  run.tracePath = options.value("--trace");
  run.withCalls = options.flag("--calls");
  run.pngPath = options.value("--png");
  options.finish();
  if (run.frames < 1) throw UsageError("--frames: at least one frame");
  return quillmark::host::run(run);
}

std::string textOrNull(const char* text) { return text == nullptr ? "null" : jsonText(text); }

int infoCommand(Options& options) {
  const std::string plugin = options.value("--plugin").value_or(QUILLMARK_DEFAULT_PLUGIN);
  options.finish();
  const LoadedModule module(plugin, LoadedModule::BuildCheck::Skip);
  const PluginDescriptor& d = module.descriptor();
  std::cout << "{\"apiBuild\":" << d.apiBuild
            << ",\"sourceFileName\":" << textOrNull(d.sourceFileName)
            << ",\"pluginClass\":" << textOrNull(d.pluginClass)
            << ",\"displayName\":" << textOrNull(d.displayName)
            << ",\"versionText\":" << textOrNull(d.versionText) << ",\"typeFlags\":" << d.typeFlags
            << "}\n";
  return 0;
}

int validateCommand(Options& options, const char* program) {
  ValidateOptions settings;
  settings.program = program;
  settings.plugin = options.value("--plugin").value_or(QUILLMARK_DEFAULT_PLUGIN);
  settings.seed = options.number("--seed", settings.seed);
  settings.json = options.flag("--json");
  settings.only = options.value("--check").value_or("");
  while (const auto skipped = options.value("--skip")) settings.skip.push_back(*skipped);
  settings.failureFolder = options.value("--artifacts").value_or("");
  const std::uint64_t timeLimit = options.number("--time-limit", settings.timeLimitSeconds);
  settings.inProcess = options.flag("--in-process");
  options.finish();
  if (timeLimit < 1 || timeLimit > kLongestTimeLimit) {
    throw UsageError("--time-limit: between 1 and " + std::to_string(kLongestTimeLimit) +
                     " seconds");
  }
  settings.timeLimitSeconds = static_cast<unsigned>(timeLimit);
  if (!settings.only.empty() && !isCheckName(settings.only)) {
    throw UsageError("--check: no check named \"" + settings.only + "\"");
  }
  for (const std::string& skipped : settings.skip) {
    if (!isCheckName(skipped)) throw UsageError("--skip: no check named \"" + skipped + "\"");
    if (skipped == settings.only) throw UsageError("--skip: leaves out the one --check given");
  }
  return validate(settings);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Traces and reports are the same bytes on every platform: no "\r" is
  // put before each "\n".
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  try {
    if (argc < 2) throw UsageError("no command given");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
      std::cout << kUsage << "The checks of validate:\n" << checkListText();
      return 0;
    }
    Options options(argc, argv, 2);
    if (command == "run") return runCommand(options);
    if (command == "info") return infoCommand(options);
    if (command == "validate") return validateCommand(options, argv[0]);
    throw UsageError("unknown command \"" + command + "\"");
  } catch (const UsageError& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n" << kUsage;
    return kExitBadInput;
  } catch (const SceneError& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n";
    return kExitBadInput;
  } catch (const ModuleError& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n";
    return kExitBadInput;
  } catch (const std::exception& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n";
    return kExitFailed;
  }
}

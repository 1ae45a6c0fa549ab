// quillmark-host: loads a plugin module as the host does and runs it over a
// replay scene (run), shows its descriptor (info), or checks how it behaves
// (validate). This file is the command line; each command's work lives in
// its own folder.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/default_plugin.h"
#include "host/output/standard_output.h"
#include "host/run/run_command.h"
#include "host/run/trace_writer.h"
#include "host/session/module_loader.h"
#include "host/session/thrown.h"
#include "host/validate/checks.h"
#include "host/validate/validator.h"
#include "pluginsdk/plugin_descriptor.h"
#include "scene/scene_reader.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <csignal>
#endif

namespace {

using namespace quillmark::host;

// Exit statuses.
constexpr int kSucceeded = 0;
constexpr int kFailed = 1;
constexpr int kBadInput = 2;

constexpr std::uint64_t kMostFrames = 1'000'000;
constexpr std::uint64_t kLongestTimeLimit = 24 * 60 * 60;

const char kVersion[] = "quillmark-host " QUILLMARK_VERSION;

// A command line that cannot be run; the message names what was wrong.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Text as it appears in a message: quoted, with anything odd escaped, so the
// message stays one line.
std::string shown(const std::string& text) { return jsonText(text); }

// A whole number as the user typed it: digits only (no sign, no spaces), in
// [least, most].
std::uint64_t wholeNumber(const std::string& option, const std::string& text, std::uint64_t least,
                          std::uint64_t most) {
  const std::string range =
      "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
  bool digits = !text.empty() && text.size() <= 20;
  for (const char c : text) digits = digits && c >= '0' && c <= '9';
  std::uint64_t value = 0;
  if (digits) {
    try {
      value = std::stoull(text);
    } catch (const std::exception&) {
      digits = false;  // past 2^64
    }
  }
  if (!digits || value < least || value > most)
    throw UsageError(option + ": expected " + range + ", got " + shown(text));
  return value;
}

// Refuses a value that looks like an option (`--trace --calls` is a slip,
// not a file named "--calls"); "-" alone is standard input or output.
CLI::Validator notAnOption() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value.empty()) return "is empty";
        if (value.size() > 1 && value[0] == '-')
          return "the value " + shown(value) + " looks like an option (write ./" + value +
                 " for a file of that name)";
        return "";
      },
      "", "not an option");
}

// --plugin PATH or the module as the one argument; the default otherwise.
struct PluginChoice {
  std::string option;
  std::string argument;
  void addTo(CLI::App& command) {
    command
        .add_option("--plugin", option, "The plugin module (default: " + defaultPluginPath() + ")")
        ->type_name("PATH")
        ->check(notAnOption());
    command
        .add_option("PLUGIN", argument,
                    "The plugin module, as --plugin; after -- it may "
                    "start with a dash")
        ->type_name("PATH");
  }
  std::string path() const {
    if (!option.empty() && !argument.empty())
      throw UsageError("the module is named twice, by --plugin and as an argument");
    if (!argument.empty()) return argument;
    return option.empty() ? defaultPluginPath() : option;
  }
};

std::string textOrNull(const char* text) { return text == nullptr ? "null" : jsonText(text); }

int infoCommand(const std::string& plugin) {
  std::ostream& out = takeStandardOutput();
  const LoadedModule module(plugin, LoadedModule::BuildCheck::Skip);
  const PluginDescriptor& d = module.descriptor();
  out << "{\"apiBuild\":" << d.apiBuild << ",\"sourceFileName\":" << textOrNull(d.sourceFileName)
      << ",\"pluginClass\":" << textOrNull(d.pluginClass)
      << ",\"displayName\":" << textOrNull(d.displayName)
      << ",\"versionText\":" << textOrNull(d.versionText) << ",\"typeFlags\":" << d.typeFlags
      << "}\n";
  finishStandardOutput();
  return kSucceeded;
}

// Refuses a name that is no check's.
CLI::Validator aCheckName() {
  return CLI::Validator(
      [](std::string& name) -> std::string {
        return checkNamed(name) != nullptr ? "" : "no check named " + shown(name);
      },
      "", "a check's name");
}

// The command named `word`, or null.
const CLI::App* commandNamed(CLI::App& app, std::string_view word) {
  const std::vector<CLI::App*> named =
      app.get_subcommands([word](CLI::App* command) { return command->get_name() == word; });
  return named.empty() ? nullptr : named.front();
}

// Parses the command line and runs the command. A usage error is one line on
// standard error, pointing to the help of the command given, and exit
// status 2; the commands' own errors reach the caller.
int runCommandLine(int argc, char** argv) {
  CLI::App app(
      "Loads a plugin module as the game-mod host does: runs it over replay scenes, "
      "shows its descriptor, or validates how it behaves.\n"
      "Exit status: 0 success, 1 failure, 2 bad command line, scene file or module.",
      "quillmark-host");
  app.set_version_flag("--version", std::string(kVersion) + " (plugin interface build " +
                                        std::to_string(kPluginApiBuild) + ")");
  app.require_subcommand(1);
  app.fallthrough(false);

  // run
  CLI::App* runApp = app.add_subcommand(
      "run",
      "Loads the module, draws N frames of the scene and writes the draw trace as JSON Lines. "
      "Without --trace and --png it prints the last frame's trace. Output files are written "
      "whole or not at all: a failed run leaves them as they were.");
  PluginChoice runPlugin;
  runPlugin.addTo(*runApp);
  std::string sceneFile;
  std::string frames = "1";
  std::string tracePath;
  std::string pngPath;
  bool withCalls = false;
  runApp
      ->add_option("--scene", sceneFile,
                   "A scene file (default: the built-in 3-versus-3 replay viewing \"Ada\"); - "
                   "reads standard input")
      ->type_name("FILE")
      ->check(notAnOption());
  runApp->add_option("--frames", frames, "How many frames, 1 to " + std::to_string(kMostFrames))
      ->type_name("N")
      ->default_str("1");
  runApp->add_option("--trace", tracePath, "Writes every frame's trace; - for standard output")
      ->type_name("FILE")
      ->check(notAnOption());
  runApp->add_flag("--calls", withCalls, "Adds the plugin's SDK queries in their places");
  runApp
      ->add_option("--png", pngPath,
#if defined(_WIN32)
                   "Writes the last frame as a picture (not in this Windows build)")
#else
                   "Writes the last frame as a picture")
#endif
      ->type_name("FILE")
      ->check(notAnOption());

  // info
  CLI::App* infoApp =
      app.add_subcommand("info", "Prints the module's descriptor as one JSON object.");
  PluginChoice infoPlugin;
  infoPlugin.addTo(*infoApp);

  // validate
  CLI::App* validateApp = app.add_subcommand(
      "validate",
      "Checks the module's descriptor, lifecycle, fault handling and drawing, each check in a "
      "child process with a time limit; exits 0 when every check passes or is skipped, 1 "
      "otherwise.");
  validateApp->footer("The checks:\n" + checkListText());
  PluginChoice validatePlugin;
  validatePlugin.addTo(*validateApp);
  std::string seed = "1";
  std::string timeLimit = "60";
  std::string only;
  bool json = false;
  bool inProcess = false;
  validateApp->add_option("--seed", seed, "Seed of the generated scenes")
      ->type_name("S")
      ->default_str("1");
  validateApp->add_flag("--json", json, "Prints the report as one JSON object");
  std::vector<std::string> skipped;
  std::string failureFolder;
  validateApp->add_option("--check", only, "Runs only this check")
      ->type_name("NAME")
      ->check(aCheckName());
  validateApp->add_option("--skip", skipped, "Leaves this check out; may be given again")
      ->type_name("NAME")
      ->check(aCheckName());
  validateApp
      ->add_option("--artifacts", failureFolder,
                   "Where a failing scene is written as a scene file (and pictures); by default "
                   "a new folder in the system's temporary folder")
      ->type_name("DIR")
      ->check(notAnOption());
  validateApp
      ->add_option("--time-limit", timeLimit,
                   "Seconds each check may take, 1 to " + std::to_string(kLongestTimeLimit))
      ->type_name("SECONDS")
      ->default_str("60");
  validateApp->add_flag("--in-process", inProcess,
                        "Runs the checks in this process (for a debugger): a crash or hang of "
                        "the module is then the validator's own");

  // The command is the first word, if it is one; CLI11 would take an
  // unknown one for a stray argument.
  const CLI::App* command = argc > 1 ? commandNamed(app, argv[1]) : nullptr;
  try {
    if (argc > 1 && argv[1][0] != '-' && command == nullptr)
      throw UsageError("unknown command " + shown(argv[1]));
    try {
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
      if (app.get_subcommands().empty()) {
        std::cout << app.help();
      } else {
        std::cout << app.get_subcommands().front()->help("quillmark-host");
      }
      finishStandardOutput();
      return kSucceeded;
    } catch (const CLI::CallForVersion&) {
      std::cout << app.version() << "\n";
      finishStandardOutput();
      return kSucceeded;
    } catch (const CLI::ParseError& error) {
      throw UsageError(error.what());
    }

    if (runApp->parsed()) {
      RunOptions options;
      options.plugin = runPlugin.path();
      if (!sceneFile.empty()) options.sceneFile = sceneFile;
      options.frames = wholeNumber("--frames", frames, 1, kMostFrames);
      if (!tracePath.empty()) options.tracePath = tracePath;
      if (!pngPath.empty()) options.pngPath = pngPath;
      options.withCalls = withCalls;
      return run(options);
    }
    if (infoApp->parsed()) return infoCommand(infoPlugin.path());
    ValidateOptions options;
    options.program = argv[0];
    options.plugin = validatePlugin.path();
    options.seed = wholeNumber("--seed", seed, 0, std::numeric_limits<std::uint64_t>::max());
    options.timeLimitSeconds =
        static_cast<unsigned>(wholeNumber("--time-limit", timeLimit, 1, kLongestTimeLimit));
    options.json = json;
    options.only = only;
    options.skip = skipped;
    for (const std::string& name : skipped) {
      if (name == only) throw UsageError("--skip: leaves out the one --check given");
    }
    options.failureFolder = failureFolder;
    options.inProcess = inProcess;
    return validate(options);
  } catch (const UsageError& error) {
    const std::string named = command != nullptr ? " " + command->get_name() : "";
    std::cerr << "quillmark-host" << named << ": " << error.what() << " (see `quillmark-host"
              << named << " --help`)\n";
    return kBadInput;
  }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Traces and reports are the same bytes on every platform: no "\r" is
  // put before each "\n".
  _setmode(_fileno(stdout), _O_BINARY);
#else
  // A reader that stops reading on purpose (`| head`) ends the program
  // quietly, as it ends every tool in a pipeline, even when whatever started
  // us had SIGPIPE ignored; any other lost output is reported.
  std::signal(SIGPIPE, SIG_DFL);
#endif
  try {
    return runCommandLine(argc, argv);
  } catch (const quillmark::scene::SceneError& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n";
    return kBadInput;
  } catch (const ModuleError& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n";
    return kBadInput;
  } catch (const ModuleStillRunning& error) {
    // The module's code may still run: no static destructor of it may.
    std::cerr << "quillmark-host: " << error.what() << std::endl;
    std::_Exit(kFailed);
  } catch (const std::exception& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n";
    return kFailed;
  } catch (...) {
    std::cerr << "quillmark-host: " << describeCurrentException() << "\n";
    return kFailed;
  }
}

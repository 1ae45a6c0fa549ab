/*
 * Registers the `run` subcommand with CLI11 and hands back a Command whose callback turns what was
 * parsed into RunOptions and calls run(). Each option is bound to a field of one shared
 * RunCommandLine, which parsing fills in after this function has returned. The callback reads
 * those fields only when it is called, so it must come after parsing.
 */
#include "host/run/run_command_line.h"

#include <memory>
#include <utility>

#include "host/run/run_command.h"

namespace quillmark::host {

namespace {

// The options as typed, checked once the command line is parsed.
struct RunCommandLine {
  PluginChoice plugin;
  SceneChoice scene;
  std::string tracePath;
  std::string pngPath;
  std::string sheetPath;
  bool withCalls = false;

  int operator()() const {
    RunOptions options;
    options.plugin = plugin.path();
    options.sceneFile = scene.sceneFile();
    options.frames = scene.frames();
    // An option that was not given leaves its string empty, and an empty string maps to an absent
    // path here.
    if (!tracePath.empty()) options.tracePath = tracePath;
    if (!pngPath.empty()) options.pngPath = pngPath;
    if (!sheetPath.empty()) options.sheetPath = sheetPath;
    options.withCalls = withCalls;
    return run(options);
  }
};

}  // namespace

Command addRunCommand(CLI::App& program) {
  CLI::App* command = program.add_subcommand(
      "run",
      "Loads the module, draws N frames of the scene and writes the draw trace as JSON Lines. "
      "Without --trace, --png and --sheet it prints the last frame's trace. Output files are "
      "written whole or not at all: a failed run leaves them as they were.");
  // Shared rather than local: parsing writes into these fields after addRunCommand returns, and
  // the callback's copy of the pointer keeps them alive for as long as the Command lives.
  const auto given = std::make_shared<RunCommandLine>();
  given->plugin.addTo(*command);
  given->scene.addTo(*command, "up to the scene timeline's last frame; 1 without one");
  command
      ->add_option("--trace", given->tracePath, "Writes every frame's trace; - for standard output")
      ->type_name("FILE")
      ->check(notAnOption());
  command->add_flag("--calls", given->withCalls, "Adds the plugin's SDK queries in their places");
  command->add_option("--png", given->pngPath, "Writes the last frame as a picture")
      ->type_name("FILE")
      ->check(notAnOption());
  command
      ->add_option("--sheet", given->sheetPath,
                   "Writes one picture of the frames where the drawing changed, each labelled "
                   "with its frame number")
      ->type_name("FILE")
      ->check(notAnOption());
  return {command, [given] { return (*given)(); }};
}

}  // namespace quillmark::host

/*
 * Registers the profile subcommand with CLI11 and binds its options to a shared
 * ProfileCommandLine. The returned callback turns those options into ProfileOptions and runs
 * profile once parsing is done.
 */
#include "host/profile/profile_command_line.h"

#include <memory>
#include <string>

#include "host/profile/profile_command.h"

namespace quillmark::host {

namespace {

// The options as typed, checked once the command line is parsed.
struct ProfileCommandLine {
  PluginChoice plugin;
  SceneChoice scene;
  bool json = false;

  int operator()() const {
    ProfileOptions options;
    options.plugin = plugin.path();
    options.sceneFile = scene.sceneFile();
    options.frames = scene.frames();
    options.json = json;
    return profile(options);
  }
};

}  // namespace

Command addProfileCommand(CLI::App& program) {
  CLI::App* command = program.add_subcommand(
      "profile",
      "Draws frames of the scene as run does, but keeps nothing of them, and prints what the "
      "plugin costs a frame: its time (median, 99th percentile, worst), SDK calls, allocations "
      "and wrappers made, and the share of a 60, 144 and 240 Hz frame. Timings on a shared "
      "machine wander: see docs/performance.md.");
  // Shared so that the options bound to the command and the callback returned with it outlive this
  // function and see the same parsed values.
  const auto given = std::make_shared<ProfileCommandLine>();
  given->plugin.addTo(*command);
  // Gives the frames default as the help shows it: kProfileFrames, 1000, unless the scene runs
  // longer.
  given->scene.addTo(*command, std::to_string(kProfileFrames) +
                                   ", or up to the scene timeline's last frame when that is more");
  command->add_flag("--json", given->json, "Prints one JSON object instead of text");
  return {command, [given] { return (*given)(); }};
}

}  // namespace quillmark::host

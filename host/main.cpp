// quillmark-host: loads a plugin module as the host does and runs it over a
// replay scene (run), shows its descriptor (info), checks how it behaves
// (validate) or measures what it costs a frame (profile); or writes a new
// plugin project (new). This file assembles the commands, each of which owns
// its options in its own folder, and maps errors to exit statuses.

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "host/command_line/command_line.h"
#include "host/crash/crash_reporter.h"
#include "host/crash/thrown.h"
#include "host/info/info_command.h"
#include "host/module/module_loader.h"
#include "host/module/threads.h"
#include "host/new/new_command.h"
#include "host/output/output_error.h"
#include "host/platform/descriptors.h"
#include "host/platform/ending_signals.h"
#include "host/platform/files.h"
#include "host/platform/process.h"
#include "host/platform/process_wide_state.h"
#include "host/profile/profile_command_line.h"
#include "host/run/run_command.h"
#include "host/run/run_command_line.h"
#include "host/validate/validate_command_line.h"
#include "pluginsdk/plugin_descriptor.h"
#include "scene/scene_reader.h"

namespace {

using namespace quillmark::host;

// Exit statuses.
constexpr int kFailed = 1;
constexpr int kBadInput = 2;

const char kVersion[] = "quillmark-host " QUILLMARK_VERSION;

// Parses the command line and runs the command. A usage error is one line on
// standard error, pointing to the help of the command given, and exit
// status 2; the commands' own errors reach the caller.
int runCommandLine(int argc, char** argv) {
  CLI::App app(
      "Loads a plugin module as the game-mod host does: runs it over replay scenes, "
      "shows its descriptor, validates how it behaves, or profiles its cost a frame.\n"
      "Exit status: 0 success, 1 failure, 2 bad command line, scene file or module.",
      "quillmark-host");
  app.set_version_flag("--version", std::string(kVersion) + " (plugin interface build " +
                                        std::to_string(kPluginApiBuild) + ")");
  app.require_subcommand(1);
  app.fallthrough(false);
  const Command commands[] = {addRunCommand(app), addInfoCommand(app),
                              addValidateCommand(app, argv[0]), addProfileCommand(app),
                              addNewCommand(app)};
  try {
    return parseAndRun(app, commands, argc, argv);
  } catch (const UsageError& error) {
    const std::string named = error.command().empty() ? "" : " " + error.command();
    std::cerr << "quillmark-host" << named << ": " << error.what() << " (see `quillmark-host"
              << named << " --help`)\n";
    return kBadInput;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a descriptor the caller closed is taken, so
  // that no file the host opens becomes standard output for the module.
  platform::occupyClosedStandardDescriptors();
  // Traces and reports are the same bytes on every platform.
  platform::setBinaryMode(1);
  platform::endQuietlyWhenReaderStops(&reportBrokenPipe);
  platform::failWritesPastSizeLimit();
  // Whatever a module starts stays under the program, in a session of its
  // own too, and ends before the program does, however the command ends
  // (run, profile and validate end them sooner, to name the module).
  platform::keepDescendants();
  struct EndDescendants {
    ~EndDescendants() { platform::endDescendants(); }
  } endDescendants;
  try {
    return runCommandLine(argc, argv);
  } catch (const quillmark::scene::SceneError& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n";
    return kBadInput;
  } catch (const ModuleError& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n";
    return kBadInput;
  } catch (const OutputRefused& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n";
    return kBadInput;
  } catch (const ModuleStillRunning& error) {
    // The module's code may still run: no static destructor of it may.
    std::cerr << "quillmark-host: " << error.what() << std::endl;
    platform::endDescendants();
    platform::endNow(kFailed);
  } catch (const std::bad_alloc&) {
    // The host's own allocation: outside any call into the module, or in
    // recording one (HostOutOfMemory).
    std::cerr << "quillmark-host: the host ran out of memory\n";
    return kFailed;
  } catch (const std::exception& error) {
    std::cerr << "quillmark-host: " << error.what() << "\n";
    return kFailed;
  } catch (...) {
    std::cerr << "quillmark-host: " << describeCurrentException() << "\n";
    return kFailed;
  }
}

/*
 * Parses the command line with CLI11 and runs the one registered Command whose subcommand was
 * parsed, turning every parse failure into a UsageError. parseAndRun first looks up the first word
 * as a subcommand, so that an unknown word is reported as an unknown command rather than as a
 * stray argument. It then wraps parseAndRunCommand and re-throws its UsageError tagged with that
 * command's name. PluginChoice and SceneChoice add options to a subcommand during setup and read
 * back the strings CLI11 stored, so their accessors mean something only after program.parse has
 * run. wholeNumber and notAnOption judge values as the user typed them.
 */
#include "host/command_line/command_line.h"

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "host/default_plugin.h"
#include "host/output/shown_name.h"
#include "host/output/standard_output.h"
#include "scene/replay_scene.h"

namespace quillmark::host {

namespace {

// A value as a usage error quotes it.
std::string shown(const std::string& text) { return shownName(text, Quotes::Always); }

// The command named `word`, or null.
const CLI::App* commandNamed(CLI::App& program, std::string_view word) {
  // The filter keeps only subcommands whose name equals `word` exactly: "info" finds the info
  // command, while "inf" finds none, since no prefix is matched here.
  const std::vector<CLI::App*> named =
      program.get_subcommands([word](CLI::App* command) { return command->get_name() == word; });
  return named.empty() ? nullptr : named.front();
}

// Parses and runs; usage errors are thrown without the command's name.
int parseAndRunCommand(CLI::App& program, std::span<const Command> commands, int argc, char** argv,
                       bool named) {
  // A first word that does not start with '-' and names no command is refused here, before CLI11
  // sees it; "-h" or "--version" still reach parse.
  if (argc > 1 && argv[1][0] != '-' && !named)
    throw UsageError("unknown command " + shown(argv[1]));
  try {
    program.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Help asked before any subcommand is parsed prints the whole program's help; "info --help"
    // prints info's own help under the program's name.
    if (program.get_subcommands().empty()) {
      std::cout << program.help();
    } else {
      std::cout << program.get_subcommands().front()->help(program.get_name());
    }
    finishStandardOutput();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << program.version() << "\n";
    finishStandardOutput();
    return 0;
  } catch (const CLI::ParseError& error) {
    // Any other CLI11 parse error keeps CLI11's message; parseAndRun adds the command's name.
    throw UsageError(error.what());
  }
  for (const Command& command : commands) {
    // The first command whose subcommand was parsed runs, and its return value is the exit status;
    // what it throws passes on, a UsageError gaining the command's name in parseAndRun.
    if (command.app->parsed()) return command.action();
  }
  throw UsageError("no command given");  // require_subcommand(1) rules it out
}

}  // namespace

std::uint64_t wholeNumber(const std::string& option, const std::string& text, std::uint64_t least,
                          std::uint64_t most) {
  const std::string range =
      "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
  // At most 20 characters, since 2^64−1 has 20 digits; empty text, a sign, a space or a letter
  // fails here.
  bool digits = !text.empty() && text.size() <= 20;
  for (const char c : text) digits = digits && c >= '0' && c <= '9';
  std::uint64_t value = 0;
  if (digits) {
    try {
      value = std::stoull(text);
    } catch (const std::exception&) {
      // "99999999999999999999" passes the digit check but exceeds 18446744073709551615, so stoull
      // throws out_of_range.
      digits = false;  // past 2^64
    }
  }
  // For ("--frames", "0", 1, 10) the message reads "--frames: expected a whole number from 1 to
  // 10, got" and then the quoted text.
  if (!digits || value < least || value > most)
    throw UsageError(option + ": expected " + range + ", got " + shown(text));
  return value;
}

CLI::Validator notAnOption() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value.empty()) return "is empty";
        // "-" alone passes, as does "a-b"; "--calls" is refused with the hint to write
        // "./--calls".
        if (value.size() > 1 && value[0] == '-')
          return "the value " + shown(value) + " looks like an option (write " +
                 shownName("./" + value) + " for a file of that name)";
        // An empty string tells CLI11 the value is accepted.
        return "";
      },
      "", "not an option");
}

void PluginChoice::addTo(CLI::App& command) {
  command
      .add_option("--plugin", option_, "The plugin module (default: " + defaultPluginPath() + ")")
      ->type_name("PATH")
      ->check(notAnOption());
  // The positional PLUGIN has no notAnOption check, so after "--" a name starting with a dash can
  // still be given.
  command
      .add_option("PLUGIN", argument_,
                  "The plugin module, as --plugin; after -- it may "
                  "start with a dash")
      ->type_name("PATH");
}

std::string PluginChoice::path() const {
  if (!option_.empty() && !argument_.empty())
    throw UsageError("the module is named twice, by --plugin and as an argument");
  if (!argument_.empty()) return argument_;
  return option_.empty() ? defaultPluginPath() : option_;
}

void SceneChoice::addTo(CLI::App& command, const std::string& framesByDefault) {
  command
      .add_option("--scene", sceneFile_,
                  "A scene file (default: the built-in 3-versus-3 replay viewing \"Ada\"); - "
                  "reads standard input")
      ->type_name("FILE")
      ->check(notAnOption());
  // The Option pointer is kept so frames() can ask whether --frames appeared at all.
  framesOption_ = command
                      .add_option("--frames", frames_,
                                  "How many frames, 1 to " + std::to_string(scene::kMostFrames) +
                                      " (default: " + framesByDefault + ")")
                      ->type_name("N");
}

std::optional<std::string> SceneChoice::sceneFile() const {
  if (sceneFile_.empty()) return std::nullopt;
  return sceneFile_;
}

std::optional<std::uint64_t> SceneChoice::frames() const {
  if (framesOption_ == nullptr || framesOption_->count() == 0) return std::nullopt;
  // --frames is stored as text and checked here, so an out-of-range or non-numeric value gets
  // wholeNumber's message rather than CLI11's conversion error.
  return wholeNumber("--frames", frames_, 1, scene::kMostFrames);
}

int parseAndRun(CLI::App& program, std::span<const Command> commands, int argc, char** argv) {
  // The command is the first word, if it is one; CLI11 would take an
  // unknown one for a stray argument.
  const CLI::App* command = argc > 1 ? commandNamed(program, argv[1]) : nullptr;
  try {
    return parseAndRunCommand(program, commands, argc, argv, command != nullptr);
  } catch (const UsageError& error) {
    // The message is kept and the command found from the first word is added, or empty when that
    // word named none.
    throw UsageError(error.what(), command != nullptr ? command->get_name() : "");
  }
}

}  // namespace quillmark::host

// What the commands' command lines share: how a command registers itself
// and what runs it, the module every command takes, the scene and frames
// the drawing commands take, whole numbers and
// values refused as they are typed, and parsing a command line into the one
// command it names.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace quillmark::host {

// A command line that cannot be run; the message names what was wrong.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& what, std::string command = "")
      : std::runtime_error(what), command_(std::move(command)) {}
  // The command whose command line it is; empty when none was named.
  const std::string& command() const noexcept { return command_; }

 private:
  std::string command_;
};

// A command as its folder registers it: its subcommand, with its options,
// and what runs it once the command line is parsed, returning the exit
// status. The action may throw UsageError for values CLI11 cannot judge.
struct Command {
  CLI::App* app;
  std::function<int()> action;
};

// A whole number as the user typed it: digits only (no sign, no spaces), in
// [least, most]; UsageError naming `option` otherwise.
std::uint64_t wholeNumber(const std::string& option, const std::string& text, std::uint64_t least,
                          std::uint64_t most);

// Refuses a value that looks like an option (`--trace --calls` is a slip,
// not a file named "--calls"); "-" alone is standard input or output.
CLI::Validator notAnOption();

// --plugin PATH or the module as the one argument; the default otherwise.
class PluginChoice {
 public:
  void addTo(CLI::App& command);
  // The module chosen; UsageError when it is named twice.
  std::string path() const;

 private:
  std::string option_;
  std::string argument_;
};

// --scene FILE and --frames N, as the commands that draw a scene take them.
class SceneChoice {
 public:
  // `framesByDefault` says how many frames are drawn without --frames.
  void addTo(CLI::App& command, const std::string& framesByDefault);
  // The scene file named; nullopt: the default scene.
  std::optional<std::string> sceneFile() const;
  // The frames asked for; nullopt: not given. UsageError when out of range.
  std::optional<std::uint64_t> frames() const;

 private:
  std::string sceneFile_;
  std::string frames_;
  CLI::Option* framesOption_ = nullptr;
};

// Parses the command line and runs the one command it names, returning its
// exit status. Help and the version are printed, and succeed. A command line
// that cannot be run throws UsageError naming the command it is for; the
// command's own errors reach the caller.
int parseAndRun(CLI::App& program, std::span<const Command> commands, int argc, char** argv);

}  // namespace quillmark::host

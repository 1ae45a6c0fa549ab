// The checks `validate` runs, each against a freshly opened module. A check
// returns normally when it passes, throws CheckNotApplicable when it does
// not apply to the module, and throws CheckFailed (or anything else) when it
// does not pass.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::host {

// What a check is given.
struct CheckInput {
  std::string plugin;                   // the module file
  std::uint64_t seed = 1;               // of the generated scenes
  std::filesystem::path failureFolder;  // where a failing scene and its pictures go
};

class CheckFailed : public std::runtime_error {
 public:
  // `sceneFile` and `pictures`: what was written to show the failure;
  // `frame`: the frame of the scene's replay that failed (0: it has one).
  explicit CheckFailed(const std::string& message, std::string sceneFile = {},
                       std::vector<std::string> pictures = {}, std::uint64_t frame = 0)
      : std::runtime_error(message),
        sceneFile_(std::move(sceneFile)),
        pictures_(std::move(pictures)),
        frame_(frame) {}
  const std::string& sceneFile() const noexcept { return sceneFile_; }
  const std::vector<std::string>& pictures() const noexcept { return pictures_; }
  std::uint64_t frame() const noexcept { return frame_; }

 private:
  std::string sceneFile_;
  std::vector<std::string> pictures_;
  std::uint64_t frame_ = 0;
};

// The check holds for other modules only; the message says for which.
class CheckNotApplicable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Check {
  std::string_view name;       // as --check and --skip take it and reports print it
  std::string_view appliesTo;  // the modules it holds for: "every module", …
  std::string_view summary;    // what it checks, in a line
  void (*run)(const CheckInput& input);
};

// Every check, in the order they run.
std::span<const Check> allChecks();
// The check of that name, or null.
const Check* checkNamed(std::string_view name);

// The checks for a command's help: for each, a line with its name and the
// modules it applies to, and an indented line saying what it checks.
std::string checkListText();

// Descriptor fields: interface build, zero padding, texts, entry points.
void checkDescriptor(const CheckInput& input);
// Hundreds of create/delete cycles within one load: no plugin object or
// wrapper is left after each.
void checkCreateDelete(const CheckInput& input);
// Load/unload cycles of the module file: nothing shares the manager, no
// wrapper is alive once the module is gone, and the module is gone from the
// process.
void checkLoadUnload(const CheckInput& input);
// A fault at every SDK call of a full pass in turn reaches the host, leaves
// no wrapper behind and out of order, and the next pass is complete.
void checkFaults(const CheckInput& input);
// Generated scenes from the seed, all drawn in turn twice, each time by a
// fresh plugin object: nothing thrown, every wrapper released in order, the
// same frames both times.
void checkScenes(const CheckInput& input);
// A frame, then the take-down: the module leaves the process-wide state
// (host/process_state/process_state.h) as it found it; what the host put back
// after a call counts as changed.
void checkProcessState(const CheckInput& input);
// For Quillmark only: each generated scene draws exactly the panels the
// reference frame calls for.
void checkQuillmarkPanel(const CheckInput& input);
// Generated replays from the seed, each drawn frame by frame twice, each time
// by a fresh plugin object: nothing thrown, every wrapper released in order
// and the drawables as they were in every frame, the same frames both times;
// for Quillmark, every frame exactly the panels the reference calls for in
// the scene as it stands then.
void checkReplays(const CheckInput& input);

}  // namespace quillmark::host

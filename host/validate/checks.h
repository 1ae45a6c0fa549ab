// The checks `validate` runs, and what the runner hands each of them. A check
// returns normally when it passes, throws CheckNotApplicable when it does not
// apply to the module, and throws CheckFailed (or anything else) when it does
// not pass. It never sets up the host itself: the runner opens the module as
// the check's row says, counts the threads there were before, and names the
// files a failure writes after the check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/recorded_frame.h"
#include "scene/replay_scene.h"

namespace quillmark::host {

class LoadedModule;  // host/module/module_loader.h

class CheckFailed : public std::runtime_error {
 public:
  // `sceneFile` and `pictures`: what was written to show the failure;
  // `frame`: the frame of the scene's replay that failed (0: it has one);
  // `runCannotShow`: why drawing the scene with `run` would not show the
  // failure, when it would not (empty: it would).
  explicit CheckFailed(const std::string& message, std::string sceneFile = {},
                       std::vector<std::string> pictures = {}, std::uint64_t frame = 0,
                       std::string runCannotShow = {})
      : std::runtime_error(message),
        sceneFile_(std::move(sceneFile)),
        pictures_(std::move(pictures)),
        frame_(frame),
        runCannotShow_(std::move(runCannotShow)) {}
  const std::string& sceneFile() const noexcept { return sceneFile_; }
  const std::vector<std::string>& pictures() const noexcept { return pictures_; }
  std::uint64_t frame() const noexcept { return frame_; }
  const std::string& runCannotShow() const noexcept { return runCannotShow_; }

 private:
  std::string sceneFile_;
  std::vector<std::string> pictures_;
  std::uint64_t frame_ = 0;
  std::string runCannotShow_;
};

// The check holds for other modules only; the message says for which.
class CheckNotApplicable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the runner opens the module for a check.
enum class Load {
  Once,          // before the check, and closes it after: CheckContext::module
  OnceAnyBuild,  // the same, a descriptor of another interface build too
  // None: the check opens each load it needs (CheckContext::freshLoad), as a
  // check does that must see the module's statics start anew, or must see
  // the process before the module is in it.
  Fresh,
};

class CheckContext;

struct Check {
  std::string_view name;       // as --check and --skip take it and reports print it
  std::string_view appliesTo;  // the modules it holds for: "every module", …
  std::string_view summary;    // what it checks, in a line
  Load load;                   // how the runner opens the module for it
  void (*run)(CheckContext& context);
};

// Every check, in the order they run.
std::span<const Check> allChecks();
// The check of that name, or null.
const Check* checkNamed(std::string_view name);

// The checks for a command's help: for each, a line with its name and the
// modules it applies to, and an indented line saying what it checks.
std::string checkListText();

// What the runner hands one check: the module, the seed, the threads there
// were before the module was loaded, and where and under which name a
// failure's files go. Made just before the check runs (in the process that
// runs it), gone once it has.
class CheckContext {
 public:
  // Counts the process's threads, then opens `plugin` as `check.load` says;
  // throws what opening it throws (ModuleRefused, ModuleError).
  CheckContext(const Check& check, std::string plugin, std::uint64_t seed,
               std::filesystem::path failureFolder);
  ~CheckContext();  // closes the module it opened
  CheckContext(const CheckContext&) = delete;
  CheckContext& operator=(const CheckContext&) = delete;

  std::uint64_t seed() const noexcept { return seed_; }           // of the generated scenes
  const std::string& plugin() const noexcept { return plugin_; }  // the module file

  // The module the runner opened; throws std::logic_error for a check whose
  // load is Load::Fresh.
  LoadedModule& module();
  // A load of the module file of the check's own, its statics as new since
  // nothing else holds the module; throws std::logic_error for a check the
  // runner opened the module for, as a load then would not be fresh.
  LoadedModule freshLoad() const;

  // After the plugin was taken down: fails the check, saying `when`, if a
  // thread the module started (beyond those counted before it was loaded)
  // still runs, naming where in the module it was started where the host
  // saw it start (threadStartsText), and leaves `module` loaded rather than
  // close it under the thread.
  void requireNoThreadLeft(LoadedModule& module, const std::string& when) const;

  // The stem of a failure's files: the check's name, "-" and `suffix`.
  std::string failureStem(std::string_view suffix) const;
  // Fails with `message`, having written `shown` and the frames (the
  // expected one when there is one, and the drawn) under the failure folder
  // as failureStem(suffix) (failure_files.h) for a person to look at.
  // `frame`: the frame of a replay that failed, to be drawn up to; 0 for a
  // scene of one frame. `runCannotShow`: why `run` drawing the scene would
  // not show the failure, where it would not; the report then says so
  // instead of offering the line that draws it.
  [[noreturn]] void failWithScene(std::string_view suffix, const scene::ReplayScene& shown,
                                  const canvas::RecordedFrame* expected,
                                  const canvas::RecordedFrame* drawn, const std::string& message,
                                  std::uint64_t frame = 0,
                                  std::string_view runCannotShow = {}) const;

 private:
  std::string_view name_;
  Load load_;
  std::string plugin_;
  std::uint64_t seed_;
  std::filesystem::path failureFolder_;
  std::size_t threadsBefore_;
  std::unique_ptr<LoadedModule> module_;  // null for Load::Fresh
};

}  // namespace quillmark::host

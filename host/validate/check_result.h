// What one check of `validate` came to, the same whether it ran in this
// process or in a child on any platform, and how a child hands it back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::host {

// One list drives the outcomes, their words (as reports print them and a
// child hands them back) and which are failures, so a new outcome cannot be
// left out of one of them. X(enumerator, "word", isFailure).
// Skipped: the check does not apply to this module (its message says to
// which it does); it counts neither as passed nor as failed.
#define QUILLMARK_CHECK_OUTCOMES(X) \
  X(Passed, "passed", false)        \
  X(Failed, "failed", true)         \
  X(Crashed, "crashed", true)       \
  X(TimedOut, "timed out", true)    \
  X(Skipped, "skipped", false)

enum class Outcome {
#define QUILLMARK_OUTCOME_ENUMERATOR(name, word, failure) name,
  QUILLMARK_CHECK_OUTCOMES(QUILLMARK_OUTCOME_ENUMERATOR)
#undef QUILLMARK_OUTCOME_ENUMERATOR
};

// "passed", "failed", "crashed", "timed out" or "skipped".
const char* outcomeText(Outcome outcome);
std::optional<Outcome> outcomeNamed(std::string_view text);

// Every field has its default, so a result is built with designated
// initialisers that name only what it has.
struct CheckResult {
  std::string name = {};  // the check's name, as --check takes it
  Outcome outcome = Outcome::Failed;
  std::string message = {};    // why it did not pass; empty when it passed
  std::string reproduce = {};  // the command line that runs it alone; empty when it passed
  // Where a failure was written to be looked at: the failing scene as a
  // scene file `run --scene` reads, and pictures of the expected and the
  // drawn frame (where this build draws pictures). Empty when none.
  std::string sceneFile = {};
  std::vector<std::string> pictures = {};
  std::string drawScene = {};  // the command line that draws sceneFile; empty without one
  // Why drawing sceneFile with `run` would not show the failure, when it
  // would not: said instead of drawScene.
  std::string runCannotShow = {};
  // The frame of sceneFile's replay that failed, which drawScene draws up
  // to; 0 when the scene failed in its one frame.
  std::uint64_t frame = 0;
  // The module was refused before the check could start (ModuleRefused):
  // validate then refuses the module instead of reporting checks.
  bool moduleRefused = false;
};

// Whether the outcome is a failure of any kind, as the list says.
bool isFailure(Outcome outcome);

// How a check's child process ended, as its platform tells it.
struct ChildEnd {
  enum class How {
    Exited,      // by itself, with `status`
    Crashed,     // by a signal or an exception, which `description` names
    TimedOut,    // stopped at the time limit
    NotStarted,  // `description` says why
  };
  How how = How::NotStarted;
  unsigned long status = 0;
  std::string description;
  std::string report;             // what the child wrote: the JSON report of its one check
  std::size_t processesLeft = 0;  // processes under it still running once it ended, since ended
};

// The one judge of a check run in a child: its result from how the child
// ended and what it reported after `token`'s line (report.h). A check passes
// (or is skipped) only when its child said so and then exited with status 0.
CheckResult judgeChild(std::string_view name, const ChildEnd& end, unsigned timeLimitSeconds,
                       std::string_view token);

// A check after which the module left `left` processes running, since
// ended by the validator: failed, whatever else it said.
void failForProcessesLeft(CheckResult& result, std::size_t left);

}  // namespace quillmark::host

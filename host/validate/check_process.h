// Running one validator check in a child process of its own, so that a plugin
// that crashes or hangs is reported as such and the validator goes on. One
// implementation per platform: POSIX forks, Windows starts this program again
// on the one check.
#pragma once

#include <cstdint>
#include <string>

#include "validator.h"

namespace quillmark::host {

enum class Outcome { Passed, Failed, Crashed, TimedOut };

// "passed", "failed", "crashed" or "timed out".
const char* outcomeText(Outcome outcome);

struct CheckResult {
  std::string name;
  Outcome outcome = Outcome::Failed;
  std::string message;  // why it did not pass; empty when it passed
};

// A check's body: returns when the check passes, throws when it does not.
using CheckBody = void (*)(const std::string& plugin, std::uint64_t seed);

// Runs the check in this process: the failure message, or empty when it
// passes. Exceptions of any kind are failures; a crash ends the process.
std::string runCheckHere(CheckBody body, const ValidateOptions& options);

// Runs the check `name` in a child process, allowing it
// options.timeLimitSeconds.
CheckResult runCheckInChild(const char* name, CheckBody body, const ValidateOptions& options);

// `text` as one word of a command line in this platform's shell, quoted so
// that the program started reads it back unchanged.
std::string commandLineWord(const std::string& text);

// In a process that runs checks itself (--in-process): a crash ends the
// process at once with a status that names it, rather than waiting on a
// crash dialog or debugger. Does nothing where that is already so.
void endProcessOnCrash();

}  // namespace quillmark::host

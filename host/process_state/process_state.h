// The process-wide state a module can change under the host: what the host
// relies on is put back after every call into the module, naming what
// changed; the rest is compared by validate's process-state check. One list
// drives the kinds, their words and which of them the host puts back, so a
// kind cannot be half added.
#pragma once

#include <cstdint>
#include <locale>
#include <optional>
#include <string>
#include <vector>

#include "host/phases/phases.h"
#include "host/platform/files.h"
#include "host/platform/process_wide_state.h"

namespace quillmark::host {

// X(enumerator, "words", putBack): putBack kinds are restored after every
// call into a module; the others are the module's to change, and only
// validate tells its author.
#define QUILLMARK_PROCESS_STATE(X)                   \
  X(WorkingDirectory, "the working directory", true) \
  X(Locale, "the locale", false)                     \
  X(Umask, "the umask", false)                       \
  X(SignalMask, "the signal mask", true)             \
  X(SignalHandlers, "signal handlers", true)         \
  X(Environment, "the environment", false)           \
  X(StandardStreams, "the standard streams", true)

enum class StateKind {
#define QUILLMARK_STATE_ENUMERATOR(name, words, putBack) name,
  QUILLMARK_PROCESS_STATE(QUILLMARK_STATE_ENUMERATOR)
#undef QUILLMARK_STATE_ENUMERATOR
};

// "the working directory", "the signal mask" and so on.
const char* stateWords(StateKind kind);

// One kind of state that changed: what, which parts of it ("SIGINT",
// "standard output", "HOME"; none where it is one value), and when ("onLoad",
// "frame 0", "after take-down").
struct StateChange {
  StateKind kind;
  std::vector<std::string> parts;
  std::string when;
};
// "signal handlers (SIGINT, SIGTERM) in onLoad".
std::string changeText(const StateChange& change);

// Every kind of process-wide state as it is at one moment.
struct ProcessState {
  std::string workingDirectory;
  std::string cLocale;    // setlocale(LC_ALL, nullptr)
  std::locale cppLocale;  // the global C++ locale
  unsigned umask = 0;
  std::uint64_t blockedSignals = 0;
  std::vector<platform::SignalHandling> signalHandling;  // [N-1] for signal N
  std::vector<std::string> environment;                  // sorted
  std::optional<platform::FileIdentity> streams[3];      // descriptors 0, 1, 2

  static ProcessState now();
};

// What differs between `before` and `after`, one change per kind, each
// said to be `when`.
std::vector<StateChange> stateChanges(const ProcessState& before, const ProcessState& after,
                                      const std::string& when);

// What the host relies on while a module is loaded, held when the module is
// loaded (the host changes none of it while one is): the working directory
// (relative paths), the signal mask and the handlers it set (its crash
// reporter and its cleanups), and where standard output and error go. Once
// the module is unloaded, every signal's handling is put back too: a handler
// the module set would point into nothing.
void holdProcessState();
// After a call into `module` in `phase`: puts back what the call changed of
// what was held (holding it first if nothing was), telling each kind on
// standard error the first time it changes. Never throws.
void putBackProcessState(const std::string& module, Phase phase, std::uint64_t frame) noexcept;
// What was put back since the last call, the first change of each kind.
std::vector<StateChange> takeStatePutBack();

}  // namespace quillmark::host

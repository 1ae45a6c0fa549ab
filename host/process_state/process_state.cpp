/*
 * Snapshots the process-wide state a module can change, names the differences between two
 * snapshots, and restores what the host depends on. ProcessState::now and stateChanges compare any
 * two snapshots. holdProcessState records a separate held state, kept in a heap object that is
 * never freed. Each putBackProcessState checks the live state against it, restores what differs,
 * reports each kind once on standard error and collects the restorations. takeStatePutBack hands
 * them over. A putBackProcessState before any hold does the hold instead.
 */
#include "host/process_state/process_state.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <iostream>
#include <iterator>
#include <map>

#include "host/platform/descriptors.h"

namespace quillmark::host {

namespace {

// stateWords indexes kKinds by the kind's numeric value, so row N must describe kind N, as the
// X-macro expansion of QUILLMARK_PROCESS_STATE produces them.
struct KindWords {
  StateKind kind;
  const char* words;
  bool putBack;
};

constexpr KindWords kKinds[] = {
#define QUILLMARK_STATE_WORDS(name, words, putBack) {StateKind::name, words, putBack},
    QUILLMARK_PROCESS_STATE(QUILLMARK_STATE_WORDS)
#undef QUILLMARK_STATE_WORDS
};
// This is the number of rows, which also sizes Held::told, one flag per kind.
constexpr std::size_t kKindCount = std::size(kKinds);

// A change names at most this many parts, then how many more there are.
constexpr std::size_t kMostPartsNamed = 4;

// Indexed by descriptor number; putBackProcessState uses i + 1 because it only handles descriptors
// 1 and 2.
constexpr const char* kStreamNames[] = {"standard input", "standard output", "standard error"};

// Pads to at least three digits, as a umask is usually written: 18 gives "22", padded to "022"; 0
// gives "000".
std::string octal(unsigned value) {
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, value, 8).ptr;
  std::string digits(text, end);
  return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// The signals whose bit differs between two masks.
std::vector<std::string> signalsBetween(std::uint64_t before, std::uint64_t after) {
  std::vector<std::string> names;
  // XOR keeps only the differing bits; before 0b10 and after 0 differ at bit 1, which names signal
  // 2.
  for (int signal = 1; signal <= 64; ++signal) {
    if (((before ^ after) >> (signal - 1)) & 1) names.push_back(platform::signalName(signal));
  }
  return names;
}

std::map<std::string, std::string> byName(const std::vector<std::string>& environment) {
  std::map<std::string, std::string> entries;
  for (const std::string& entry : environment) {
    // The search for '=' starts at index 1, so an entry beginning with '=' keeps it in its name:
    // "=X=1" gives name "=X", value "1". An entry without '=' gets an empty value, and emplace
    // keeps only the first of duplicate names.
    const std::size_t equals = entry.find('=', entry.empty() ? 0 : 1);
    entries.emplace(entry.substr(0, equals),
                    equals == std::string::npos ? "" : entry.substr(equals + 1));
  }
  return entries;
}

// The names set, unset or changed, not their values, which may be secret.
std::vector<std::string> variablesBetween(const std::vector<std::string>& before,
                                          const std::vector<std::string>& after) {
  // First come names removed or with a new value, then names added; sorting merges them into one
  // alphabetical list.
  const auto was = byName(before), is = byName(after);
  std::vector<std::string> names;
  for (const auto& [name, value] : was) {
    const auto now = is.find(name);
    if (now == is.end() || now->second != value) names.push_back(name);
  }
  for (const auto& [name, value] : is) {
    if (!was.contains(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What the host relies on while a module is loaded, and what was put back.
struct Held {
  // Stays false until the first holdProcessState; putBackProcessState uses it to hold instead of
  // restore on its first call.
  bool held = false;
  std::optional<platform::FileIdentity> workingDirectory;
  std::string workingDirectoryPath;
  std::uint64_t blockedSignals = 0;
  // Every signal's handling, [N-1] for signal N, and the signals the host
  // handles itself (not by the default), looked at after every call.
  std::vector<platform::SignalHandling> handling;
  std::vector<int> hostHandled;
  // Standard output and error: what each was open to, and a copy to put back.
  std::optional<platform::FileIdentity> streams[2];
  // These are duplicates of descriptors 1 and 2 taken at hold time, used as the source for
  // restoring; -1 when that descriptor was not open then.
  int kept[2] = {-1, -1};
  // Never reset, not even by takeStatePutBack, so each kind is reported at most once for the life
  // of the process.
  bool told[kKindCount] = {};
  std::vector<StateChange> putBack;
};

Held& held() {
  static Held* state = new Held;  // outlives every static a module might destroy late
  return *state;
}

// The message goes out once per kind, but the putBack list also keeps just the first change of
// each kind, until takeStatePutBack empties it.
void notePutBack(StateChange change, const std::string& module) {
  Held& state = held();
  const auto kind = static_cast<std::size_t>(change.kind);
  if (!state.told[kind]) {
    state.told[kind] = true;
    std::cerr << "quillmark-host: " << module << " changed " << changeText(change)
              << " (restored)\n";
  }
  for (const StateChange& earlier : state.putBack) {
    if (earlier.kind == change.kind) return;
  }
  state.putBack.push_back(std::move(change));
}

}  // namespace

const char* stateWords(StateKind kind) { return kKinds[static_cast<std::size_t>(kind)].words; }

// With parts a to f this gives "words (a, b, c, d and 2 more) when"; with no parts there are no
// parentheses.
std::string changeText(const StateChange& change) {
  std::string text = stateWords(change.kind);
  if (!change.parts.empty()) {
    text += " (";
    const std::size_t named = std::min(change.parts.size(), kMostPartsNamed);
    for (std::size_t i = 0; i < named; ++i) text += (i > 0 ? ", " : "") + change.parts[i];
    if (change.parts.size() > named)
      text += " and " + std::to_string(change.parts.size() - named) + " more";
    text += ")";
  }
  return text + " " + change.when;
}

ProcessState ProcessState::now() {
  ProcessState state;
  state.workingDirectory = platform::workingDirectory();
  // A null locale only queries the current C locale without changing it.
  const char* cLocale = std::setlocale(LC_ALL, nullptr);
  state.cLocale = cLocale != nullptr ? cLocale : "";
  state.umask = platform::fileCreationMask();
  state.blockedSignals = platform::blockedSignals();
  for (int signal = 1; signal <= platform::signalCount(); ++signal)
    state.signalHandling.push_back(platform::signalHandling(signal));
  state.environment = platform::environmentEntries();
  // Sorted so that stateChanges treats a reordered environment as unchanged.
  std::sort(state.environment.begin(), state.environment.end());
  for (int descriptor = 0; descriptor < 3; ++descriptor)
    state.streams[descriptor] = platform::openedAs(descriptor);
  return state;
}

std::vector<StateChange> stateChanges(const ProcessState& before, const ProcessState& after,
                                      const std::string& when) {
  std::vector<StateChange> changes;
  const auto add = [&](StateKind kind, std::vector<std::string> parts) {
    changes.push_back({kind, std::move(parts), when});
  };
  if (before.workingDirectory != after.workingDirectory) add(StateKind::WorkingDirectory, {});
  {
    std::vector<std::string> parts;
    if (before.cLocale != after.cLocale) parts.push_back("C");
    if (!(before.cppLocale == after.cppLocale)) parts.push_back("C++");
    if (!parts.empty()) add(StateKind::Locale, parts);
  }
  if (before.umask != after.umask)
    add(StateKind::Umask, {octal(before.umask) + " to " + octal(after.umask)});
  if (before.blockedSignals != after.blockedSignals)
    add(StateKind::SignalMask, signalsBetween(before.blockedSignals, after.blockedSignals));
  {
    std::vector<std::string> parts;
    // Only the signals present in both snapshots are compared.
    for (std::size_t i = 0; i < before.signalHandling.size() && i < after.signalHandling.size();
         ++i) {
      if (!(before.signalHandling[i] == after.signalHandling[i]))
        parts.push_back(platform::signalName(static_cast<int>(i) + 1));
    }
    if (!parts.empty()) add(StateKind::SignalHandlers, parts);
  }
  if (before.environment != after.environment)
    add(StateKind::Environment, variablesBetween(before.environment, after.environment));
  {
    std::vector<std::string> parts;
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
      if (before.streams[descriptor] != after.streams[descriptor])
        parts.push_back(kStreamNames[descriptor]);
    }
    if (!parts.empty()) add(StateKind::StandardStreams, parts);
  }
  return changes;
}

void holdProcessState() {
  Held& state = held();
  state.held = true;
  state.workingDirectoryPath = platform::workingDirectory();
  // The directory is compared by file identity, not path, so a module moving to the same directory
  // by another path counts as no change. It is restored by the path recorded here.
  state.workingDirectory = platform::fileIdentity(".");
  state.blockedSignals = platform::blockedSignals();
  state.handling.clear();
  state.hostHandled.clear();
  for (int signal = 1; signal <= platform::signalCount(); ++signal) {
    state.handling.push_back(platform::signalHandling(signal));
    if (!platform::isDefaultHandling(state.handling.back())) state.hostHandled.push_back(signal);
  }
  for (int i = 0; i < 2; ++i) {
    // A repeated hold closes the previous copies before duplicating again, so copies do not pile
    // up.
    if (state.kept[i] >= 0) platform::closeDescriptor(state.kept[i]);
    state.streams[i] = platform::openedAs(i + 1);
    state.kept[i] = state.streams[i] ? platform::duplicateDescriptor(i + 1) : -1;
  }
}

void putBackProcessState(const std::string& module, Phase phase, std::uint64_t frame) noexcept {
  try {
    Held& state = held();
    if (!state.held) {
      holdProcessState();
      return;
    }
    // The phase text is built only when something was actually restored.
    const auto when = [&] { return "in " + phaseText(phase, frame); };
    // Each is asked for once: a call that changed nothing costs no more.
    if (platform::fileIdentity(".") != state.workingDirectory &&
        !state.workingDirectoryPath.empty()) {
      platform::setWorkingDirectory(state.workingDirectoryPath);
      notePutBack({StateKind::WorkingDirectory, {}, when()}, module);
    }
    if (const std::uint64_t blocked = platform::blockedSignals(); blocked != state.blockedSignals) {
      platform::setBlockedSignals(state.blockedSignals);
      notePutBack({StateKind::SignalMask, signalsBetween(state.blockedSignals, blocked), when()},
                  module);
    }
    std::vector<std::string> handlers;
    const auto putBackHandling = [&](int signal) {
      const platform::SignalHandling& handling =
          state.handling[static_cast<std::size_t>(signal - 1)];
      if (platform::signalHandling(signal) == handling) return;
      platform::setSignalHandling(signal, handling);
      handlers.push_back(platform::signalName(signal));
    };
    // For calls other than unloading, only the signals the host handled at hold time are checked,
    // which keeps each call cheap.
    if (phase == Phase::Unload) {
      // Unmapped now: any handler the module set for any signal points into
      // nothing.
      for (int signal = 1; signal <= static_cast<int>(state.handling.size()); ++signal)
        putBackHandling(signal);
    } else {
      for (const int signal : state.hostHandled) putBackHandling(signal);
    }
    if (!handlers.empty())
      notePutBack({StateKind::SignalHandlers, std::move(handlers), when()}, module);
    std::vector<std::string> streams;
    for (int i = 0; i < 2; ++i) {
      // Streams are restored by duplicating the kept copy over descriptor 1 or 2, then re-reading
      // the identity for later comparisons.
      if (state.kept[i] < 0 || platform::openedAs(i + 1) == state.streams[i]) continue;
      platform::reopenAs(state.kept[i], i + 1);
      state.streams[i] = platform::openedAs(i + 1);  // on Windows, a handle of its own
      streams.push_back(kStreamNames[i + 1]);
    }
    if (!streams.empty())
      notePutBack({StateKind::StandardStreams, std::move(streams), when()}, module);
  } catch (...) {
    // Out of memory for a message: what could be put back was.
  }
}

std::vector<StateChange> takeStatePutBack() {
  std::vector<StateChange> changes;
  // Swapping empties the held list, so each restoration is handed over once.
  changes.swap(held().putBack);
  return changes;
}

}  // namespace quillmark::host

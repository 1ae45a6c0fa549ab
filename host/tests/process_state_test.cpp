// The process-wide state a module can change: each kind that differs is
// named, the environment by its names only; what the host relies on is put
// back after a call and reported once.

#include "host/process_state/process_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillmark::host {
namespace {

using ::testing::ElementsAre;

// Reduces each change to its kind, keeping their order, so a test can match the kinds with
// ElementsAre while ignoring the parts named and the text.
std::vector<StateKind> kindsOf(const std::vector<StateChange>& changes) {
  std::vector<StateKind> kinds;
  for (const StateChange& change : changes) kinds.push_back(change.kind);
  return kinds;
}

TEST(ProcessState, EachKindThatDiffersIsNamedAlone) {
  const ProcessState before = ProcessState::now();
  // Each case changes exactly one field of its own copy. Locale appears twice: once through the C
  // locale's name and once through a facet added to the C++ locale. Both must report only Locale.
  const struct {
    StateKind kind;
    std::function<void(ProcessState&)> change;
  } kCases[] = {
      {StateKind::WorkingDirectory, [](ProcessState& s) { s.workingDirectory += "/elsewhere"; }},
      {StateKind::Locale, [](ProcessState& s) { s.cLocale = "de_DE.UTF-8"; }},
      {StateKind::Locale,
       [](ProcessState& s) { s.cppLocale = std::locale(s.cppLocale, new std::numpunct<char>); }},
      {StateKind::Umask, [](ProcessState& s) { s.umask ^= 077; }},
      {StateKind::SignalMask, [](ProcessState& s) { s.blockedSignals ^= 1; }},
      {StateKind::Environment, [](ProcessState& s) { s.environment.push_back("NEW=1"); }},
      {StateKind::StandardStreams, [](ProcessState& s) { s.streams[1].reset(); }},
  };
  for (const auto& each : kCases) {
    // Each case starts from a fresh copy of `before`, so changes never pile up. A leftover change
    // from an earlier case would add a second kind and fail ElementsAre.
    ProcessState after = before;
    each.change(after);
    const std::vector<StateChange> changes = stateChanges(before, after, "after a frame");
    EXPECT_THAT(kindsOf(changes), ElementsAre(each.kind)) << stateWords(each.kind);
  }
  // The cases only touched copies, so a new snapshot of the real process must still match
  // `before`.
  EXPECT_TRUE(stateChanges(before, ProcessState::now(), "after a frame").empty());
}

TEST(ProcessState, TheEnvironmentIsNamedByNamesNotValues) {
  ProcessState before;
  // KEPT stays the same, CHANGED gets a new value, UNSET is removed and ADDED is new. The single
  // report lists the three changed names alphabetically and never shows a value such as "secret".
  before.environment = {"KEPT=1", "CHANGED=old", "UNSET=x"};
  ProcessState after = before;
  after.environment = {"KEPT=1", "CHANGED=secret", "ADDED=y"};
  const std::vector<StateChange> changes = stateChanges(before, after, "after take-down");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changeText(changes[0]), "the environment (ADDED, CHANGED, UNSET) after take-down");
}

TEST(ProcessState, AChangeNamesAFewPartsAndCountsTheRest) {
  // Six parts: the text names the first four and counts the other 6 - 4 = 2.
  const StateChange change{StateKind::SignalHandlers, {"A", "B", "C", "D", "E", "F"}, "in onLoad"};
  EXPECT_EQ(changeText(change), "signal handlers (A, B, C, D and 2 more) in onLoad");
}

// What the host relies on, changed by a "call", is back afterwards, and the
// change is reported with the call it happened in.
TEST(ProcessState, TheWorkingDirectoryAndSignalMaskArePutBack) {
  namespace fs = std::filesystem;
  const fs::path start = fs::current_path();
  const fs::path elsewhere = fs::path(QUILLMARK_TEST_SCRATCH_DIR) / "process-state-elsewhere";
  fs::create_directories(elsewhere);
  // The state is held before anything changes. The first take's result is dropped, so the later
  // take holds only what this test changes.
  holdProcessState();
  takeStatePutBack();
  const std::uint64_t blocked = platform::blockedSignals();
  fs::current_path(elsewhere);
  // The bit value 2 is the one the report names SIGINT.
  platform::setBlockedSignals(blocked | 2);  // SIGINT
  putBackProcessState("m.so", Phase::OnLoad, 0);
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_EQ(platform::blockedSignals(), blocked);
  const std::vector<StateChange> putBack = takeStatePutBack();
  // The working directory is reported before the signal mask.
  EXPECT_THAT(kindsOf(putBack), ElementsAre(StateKind::WorkingDirectory, StateKind::SignalMask));
  ASSERT_EQ(putBack.size(), 2u);
  EXPECT_EQ(changeText(putBack[1]), "the signal mask (SIGINT) in onLoad");
  // A second put back, with nothing changed since the first, reports nothing.
  putBackProcessState("m.so", Phase::Frame, 0);
  EXPECT_TRUE(takeStatePutBack().empty());
}

}  // namespace
}  // namespace quillmark::host

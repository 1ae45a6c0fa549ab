#include "host/wrapper_names/wrapper_names.h"

#include <string_view>

#include "host/phases/phases.h"
#include "host/platform/code_location.h"
#include "pluginsdk/host/misuse.h"
#include "pluginsdk/host/operations.h"
#include "pluginsdk/host/world.h"

namespace quillmark::host {

namespace {

#define QUILLMARK_COUNT_PHASE(name, words, numbered) +1
constexpr int kPhaseCount = 0 QUILLMARK_PHASES(QUILLMARK_COUNT_PHASE);
#undef QUILLMARK_COUNT_PHASE

// "X, while Y, made after it, was still alive; release …".
std::string outOfOrderText(const pluginsdk::host::OutOfOrderRelease& release) {
  const bool itsCopy = release.stillAlive.copyOf == release.released.serial;
  return wrapperText(release.released) + ", while " +
         (itsCopy ? std::string("a copy of it") : wrapperText(release.stillAlive)) +
         ", made after it, was still alive; release wrappers in the reverse order they were "
         "made (scoped locals, never a container: a copy is a wrapper of its own)";
}

// "N wrapper(s) released out of order, the latest …".
std::string outOfOrderLine(const pluginsdk::host::WrapperAudit& audit,
                           const pluginsdk::host::OutOfOrderRelease& release) {
  return std::to_string(audit.outOfOrder()) + " wrapper(s) released out of order, the latest " +
         outOfOrderText(release);
}

// "frame 3", "onLoad"; "" for none of the host's phases.
std::string phaseOf(int phase, std::uint64_t frame) {
  if (phase < 0 || phase >= kPhaseCount) return "";
  return phaseText(static_cast<Phase>(phase), frame);
}

// Sentences made while the module was loaded, by the misuse's number: the
// two a session's end keeps (its first and the latest).
struct KeptSentence {
  std::uint64_t number = 0;
  std::string sentence;
};
KeptSentence keptSentences[2];

std::string namedNow(const pluginsdk::host::Misuse& misuse) {
  return pluginsdk::host::misuseText(misuse, phaseOf(misuse.phase, misuse.frame),
                                     platform::codeLocation(misuse.caller));
}

}  // namespace

std::string wrapperText(const pluginsdk::WrapperOrigin& origin) {
  std::string text = pluginsdk::host::wrapperMadeText(origin);
  const std::string phase = phaseOf(origin.phase, origin.frame);
  if (!phase.empty()) text += " in " + phase;
  const std::string caller = platform::codeLocation(origin.caller);
  if (!caller.empty()) text += ", called by " + caller;
  return text;
}

std::string misuseSentence(const pluginsdk::host::Misuse& misuse) {
  for (const KeptSentence& kept : keptSentences) {
    if (kept.number != 0 && kept.number == misuse.number) return kept.sentence;
  }
  return namedNow(misuse);
}

void keepMisusesNamed(std::uint64_t count) {
  const pluginsdk::host::World& game = pluginsdk::host::world();
  const std::uint64_t misuses = game.misuses();
  if (misuses <= count) return;
  const auto first = game.misuseAfter(count);
  const auto latest = game.misuseAfter(misuses - 1);
  std::size_t slot = 0;
  for (const auto& misuse : {first, latest}) {
    if (misuse) keptSentences[slot++] = {misuse->number, namedNow(*misuse)};
  }
}

std::vector<std::string> wrapperFaults(const pluginsdk::host::WrapperAudit& audit) {
  std::vector<std::string> faults;
  if (const auto misuse = audit.misuse()) faults.push_back(misuseSentence(*misuse));
  for (const pluginsdk::WrapperOrigin& origin : audit.leakedWrappers()) {
    faults.push_back("wrapper still alive: " + wrapperText(origin));
  }
  if (const auto release = audit.lastOutOfOrder())
    faults.push_back(outOfOrderLine(audit, *release));
  return faults;
}

std::string wrapperFaultLine(const pluginsdk::host::WrapperAudit& audit) {
  if (const auto misuse = audit.misuse()) return misuseSentence(*misuse);
  if (audit.leaked() > 0) {
    const std::vector<pluginsdk::WrapperOrigin> alive = audit.leakedWrappers();
    std::string line = std::to_string(audit.leaked()) + " wrapper(s) still alive";
    if (!alive.empty()) line += ", the oldest " + wrapperText(alive.front());
    return line;
  }
  if (const auto release = audit.lastOutOfOrder()) return outOfOrderLine(audit, *release);
  return "";
}

}  // namespace quillmark::host

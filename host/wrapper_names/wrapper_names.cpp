/*
 * Names wrappers and misused SDK calls for the host by handing pluginsdk's text and fault routines
 * a PlaceNames table: the host's phase text, a caller's code location, and misuseSentence. A
 * caller can only be named while the plugin's module is loaded, so keepMisusesNamed stores up to
 * two sentences in a file-wide array. After that, misuseSentence returns a stored sentence when
 * the misuse's number matches and names the misuse afresh otherwise. keepMisusesNamed therefore
 * has to run before the module is unloaded.
 */
#include "host/wrapper_names/wrapper_names.h"

#include <string_view>

#include "code_names/code_location.h"
#include "host/phases/phases.h"
#include "pluginsdk/host/misuse.h"
#include "pluginsdk/host/operations.h"
#include "pluginsdk/host/world.h"
#include "pluginsdk/host/wrapper_faults.h"

namespace quillmark::host {

namespace {

// Each phase entry expands to "+1", so kPhaseCount is 0 plus one per phase.
#define QUILLMARK_COUNT_PHASE(name, words, numbered) +1
constexpr int kPhaseCount = 0 QUILLMARK_PHASES(QUILLMARK_COUNT_PHASE);
#undef QUILLMARK_COUNT_PHASE

// "frame 3", "onLoad"; "" for none of the host's phases.
std::string phaseOf(int phase, std::uint64_t frame) {
  // Numbers outside the host's phases give an empty phase instead of being cast to Phase.
  if (phase < 0 || phase >= kPhaseCount) return "";
  return phaseText(static_cast<Phase>(phase), frame);
}

// Sentences made while the module was loaded, by the misuse's number: the
// two a session's end keeps (its first and the latest).
struct KeptSentence {
  std::uint64_t number = 0;
  std::string sentence;
};
// Number 0 marks a slot never filled, which misuseSentence skips.
KeptSentence keptSentences[2];

std::string namedNow(const pluginsdk::host::Misuse& misuse) {
  return pluginsdk::host::misuseText(misuse, phaseOf(misuse.phase, misuse.frame),
                                     code_names::codeLocation(misuse.caller));
}

std::string codeAt(const void* caller) { return code_names::codeLocation(caller); }

const pluginsdk::host::PlaceNames kPlaceNames{&phaseOf, &codeAt, &misuseSentence};

}  // namespace

std::string wrapperText(const pluginsdk::WrapperOrigin& origin) {
  return pluginsdk::host::wrapperText(origin, kPlaceNames);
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
  // No misuse past the first `count`: nothing is kept, and the slots keep what they held.
  if (misuses <= count) return;
  const auto first = game.misuseAfter(count);
  // With count 2 and 5 misuses, first is misuseAfter(2) and latest misuseAfter(4); with 3 misuses
  // both are the same misuse, so it fills both slots.
  const auto latest = game.misuseAfter(misuses - 1);
  std::size_t slot = 0;
  for (const auto& misuse : {first, latest}) {
    // A null result is skipped without using a slot, so a lone found misuse lands in slot 0.
    if (misuse) keptSentences[slot++] = {misuse->number, namedNow(*misuse)};
  }
}

std::vector<std::string> wrapperFaults(const pluginsdk::host::WrapperAudit& audit) {
  return pluginsdk::host::wrapperFaults(audit, kPlaceNames);
}

std::string wrapperFaultLine(const pluginsdk::host::WrapperAudit& audit) {
  return pluginsdk::host::wrapperFaultLine(audit, kPlaceNames);
}

}  // namespace quillmark::host

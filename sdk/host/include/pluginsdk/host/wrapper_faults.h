// What a wrapper audit found, in sentences for a person: the first misused
// call, each wrapper still alive, the latest release out of order. One
// wording for every host that reports them (quillmark-host, the test
// library); each names places its own way (PlaceNames).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pluginsdk/host/misuse.h"
#include "pluginsdk/host/wrapper_audit.h"

namespace pluginsdk::host {

// How a host names places in the sentences; each may answer "" where it
// cannot.
struct PlaceNames {
  // What the host was doing: "frame 3", "onLoad" (World::phase).
  std::string (*phase)(int phase, std::uint64_t frame);
  // The plugin's code a call returns to: "F (FILE:LINE)".
  std::string (*code)(const void* caller);
  // The sentence of a misuse (misuseText, with the places above).
  std::string (*misuse)(const Misuse& misuse);
};

// "CarWrapper from ArrayWrapper::Get in frame 2, called by F (FILE:LINE)".
inline std::string wrapperText(const WrapperOrigin& origin, const PlaceNames& names) {
  std::string text = wrapperMadeText(origin);
  const std::string phase = names.phase(origin.phase, origin.frame);
  if (!phase.empty()) text += " in " + phase;
  const std::string caller = names.code(origin.caller);
  if (!caller.empty()) text += ", called by " + caller;
  return text;
}

// "N wrapper(s) released out of order, the latest X, while Y, made after it,
// was still alive; release …".
inline std::string outOfOrderLine(const WrapperAudit& audit, const OutOfOrderRelease& release,
                                  const PlaceNames& names) {
  const bool itsCopy = release.stillAlive.copyOf == release.released.serial;
  return std::to_string(audit.outOfOrder()) + " wrapper(s) released out of order, the latest " +
         wrapperText(release.released, names) + ", while " +
         (itsCopy ? std::string("a copy of it") : wrapperText(release.stillAlive, names)) +
         ", made after it, was still alive; release wrappers in the reverse order they were "
         "made (scoped locals, never a container: a copy is a wrapper of its own)";
}

// What the audit found since it started, a sentence each: the first misused
// call, every wrapper still alive, then the latest release out of order.
// None when it is clean.
inline std::vector<std::string> wrapperFaults(const WrapperAudit& audit, const PlaceNames& names) {
  std::vector<std::string> faults;
  if (const auto misuse = audit.misuse()) faults.push_back(names.misuse(*misuse));
  for (const WrapperOrigin& origin : audit.leakedWrappers())
    faults.push_back("wrapper still alive: " + wrapperText(origin, names));
  if (const auto release = audit.lastOutOfOrder())
    faults.push_back(outOfOrderLine(audit, *release, names));
  return faults;
}

// The faults in one line, for a check's message: the first misused call, or
// how many wrappers are still alive and the oldest of them, or the latest
// release out of order; "" when the audit is clean.
inline std::string wrapperFaultLine(const WrapperAudit& audit, const PlaceNames& names) {
  if (const auto misuse = audit.misuse()) return names.misuse(*misuse);
  if (audit.leaked() > 0) {
    const std::vector<WrapperOrigin> alive = audit.leakedWrappers();
    std::string line = std::to_string(audit.leaked()) + " wrapper(s) still alive";
    if (!alive.empty()) line += ", the oldest " + wrapperText(alive.front(), names);
    return line;
  }
  if (const auto release = audit.lastOutOfOrder()) return outOfOrderLine(audit, *release, names);
  return "";
}

}  // namespace pluginsdk::host

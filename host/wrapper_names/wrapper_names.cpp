#include "host/wrapper_names/wrapper_names.h"

#include <string_view>

#include "host/phases/phases.h"
#include "host/platform/code_location.h"
#include "pluginsdk/host/operations.h"

namespace quillmark::host {

namespace {

#define QUILLMARK_COUNT_PHASE(name, words, numbered) +1
constexpr int kPhaseCount = 0 QUILLMARK_PHASES(QUILLMARK_COUNT_PHASE);
#undef QUILLMARK_COUNT_PHASE

#define QUILLMARK_COUNT_OPERATION(name, text, isDraw) +1
constexpr int kOperationCount = 0 PLUGINSDK_OPERATIONS(QUILLMARK_COUNT_OPERATION);
#undef QUILLMARK_COUNT_OPERATION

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

}  // namespace

std::string wrapperText(const pluginsdk::WrapperOrigin& origin) {
  std::string text = origin.type != nullptr ? origin.type : "a wrapper";
  if (origin.operation >= 0 && origin.operation < kOperationCount) {
    text += " from ";
    text +=
        pluginsdk::host::operationName(static_cast<pluginsdk::host::Operation>(origin.operation));
  } else if (origin.type != nullptr) {
    text += " the host made";
  } else {
    text += " the plugin made itself";
  }
  if (origin.phase >= 0 && origin.phase < kPhaseCount) {
    text += " in " + phaseText(static_cast<Phase>(origin.phase), origin.frame);
  }
  const std::string caller = platform::codeLocation(origin.caller);
  if (!caller.empty()) text += ", called by " + caller;
  return text;
}

std::vector<std::string> wrapperFaults(const pluginsdk::host::WrapperAudit& audit) {
  std::vector<std::string> faults;
  for (const pluginsdk::WrapperOrigin& origin : audit.leakedWrappers()) {
    faults.push_back("wrapper still alive: " + wrapperText(origin));
  }
  if (const auto release = audit.lastOutOfOrder())
    faults.push_back(outOfOrderLine(audit, *release));
  return faults;
}

std::string wrapperFaultLine(const pluginsdk::host::WrapperAudit& audit) {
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

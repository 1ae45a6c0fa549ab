/*
 * Maps each check outcome to its report word and failure flag from one macro list, and turns how a
 * child process ended into a check result. judgeChild settles not-started, timed-out and crashed
 * ends from the ChildEnd alone. For a child that exited, it reads only the report after the token,
 * trusts a non-failing verdict only when the exit status is 0, and keeps a failure's details.
 * failForProcessesLeft then fails any check whose module left processes behind, adding to an
 * existing failure's message rather than replacing it.
 */
#include "host/validate/check_result.h"

#include <cstddef>

#include "host/module/processes.h"
#include "host/validate/report.h"

namespace quillmark::host {

namespace {

struct OutcomeWords {
  Outcome outcome;
  const char* word;
  bool failure;
};

// Each entry pairs an outcome with its report word and whether that outcome counts as a failure.
constexpr OutcomeWords kOutcomes[] = {
#define QUILLMARK_OUTCOME_WORDS(name, word, failure) {Outcome::name, word, failure},
    QUILLMARK_CHECK_OUTCOMES(QUILLMARK_OUTCOME_WORDS)
#undef QUILLMARK_OUTCOME_WORDS
};

const OutcomeWords& wordsOf(Outcome outcome) {
  // The list gives the enumerators in order, so an outcome is its own index.
  return kOutcomes[static_cast<std::size_t>(outcome)];
}

}  // namespace

const char* outcomeText(Outcome outcome) { return wordsOf(outcome).word; }

// The reverse of outcomeText: any text that is not exactly one of the listed words gives nullopt.
std::optional<Outcome> outcomeNamed(std::string_view text) {
  for (const OutcomeWords& each : kOutcomes) {
    if (text == each.word) return each.outcome;
  }
  return std::nullopt;
}

bool isFailure(Outcome outcome) { return wordsOf(outcome).failure; }

CheckResult judgeChild(std::string_view name, const ChildEnd& end, unsigned timeLimitSeconds,
                       std::string_view token) {
  CheckResult result{.name = std::string(name), .outcome = Outcome::Failed};
  switch (end.how) {
    case ChildEnd::How::NotStarted:
      result.message = end.description;
      return result;
    case ChildEnd::How::TimedOut:
      result.outcome = Outcome::TimedOut;
      result.message = "no result within " + std::to_string(timeLimitSeconds) + " s";
      return result;
    case ChildEnd::How::Crashed:
      result.outcome = Outcome::Crashed;
      result.message = end.description;
      return result;
    case ChildEnd::How::Exited:
      break;
  }
  // Only what follows the token counts as this check's report; without the token there is no own
  // report, and said stays empty.
  const std::optional<std::string_view> own = reportAfterToken(end.report, token);
  const std::optional<CheckResult> said = own ? checkInReport(*own) : std::nullopt;
  const std::string status = std::to_string(end.status);
  if (said && !isFailure(said->outcome)) {
    // A memory checker, say, may change the status of a check that passed.
    if (end.status == 0) {
      result.outcome = said->outcome;
      result.message = said->message;
    } else {
      result.message = std::string("the check ") + outcomeText(said->outcome) +
                       ", but the child process then exited with status " + status;
    }
  } else if (said && said->outcome == Outcome::Failed) {
    result.message = said->message;
    result.sceneFile = said->sceneFile;
    result.pictures = said->pictures;
    result.frame = said->frame;
    result.runCannotShow = said->runCannotShow;
    result.moduleRefused = said->moduleRefused;
  } else if (!own && !end.report.empty()) {
    result.message =
        "the report that came back is not the check's own (the child process "
        "exited with status " +
        status + ")";
  } else {
    result.message =
        "the child process exited with status " + status + " before the check finished";
  }
  failForProcessesLeft(result, end.processesLeft);
  return result;
}

// For example, 2 processes left on a passed check make it Failed and replace its message.
void failForProcessesLeft(CheckResult& result, std::size_t left) {
  if (left == 0) return;
  const std::string text = processesLeftText(left);
  if (isFailure(result.outcome)) {
    result.message += "; the module also " + text;
  } else {
    result.outcome = Outcome::Failed;
    result.message = "the module " + text + " (the validator ended it)";
  }
}

}  // namespace quillmark::host

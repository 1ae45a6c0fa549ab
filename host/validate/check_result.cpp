#include "host/validate/check_result.h"

#include "host/validate/report.h"

namespace quillmark::host {

namespace {

constexpr Outcome kOutcomes[] = {Outcome::Passed, Outcome::Failed, Outcome::Crashed,
                                 Outcome::TimedOut, Outcome::Skipped};

}  // namespace

const char* outcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed:
      return "passed";
    case Outcome::Failed:
      return "failed";
    case Outcome::Crashed:
      return "crashed";
    case Outcome::TimedOut:
      return "timed out";
    case Outcome::Skipped:
      return "skipped";
  }
  return "?";
}

std::optional<Outcome> outcomeNamed(std::string_view text) {
  for (Outcome outcome : kOutcomes) {
    if (text == outcomeText(outcome)) return outcome;
  }
  return std::nullopt;
}

bool isFailure(Outcome outcome) {
  return outcome != Outcome::Passed && outcome != Outcome::Skipped;
}

CheckResult judgeChild(std::string_view name, const ChildEnd& end, unsigned timeLimitSeconds) {
  CheckResult result{std::string(name), Outcome::Failed, "", "", "", {}, ""};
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
  const std::optional<CheckResult> said = checkInReport(end.report);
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
  } else {
    result.message =
        "the child process exited with status " + status + " before the check finished";
  }
  return result;
}

}  // namespace quillmark::host

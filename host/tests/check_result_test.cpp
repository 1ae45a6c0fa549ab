// A check's outcome and its word: every outcome a child reports reads back
// as itself, so none can pass for a child that exited before the check
// finished.

#include "host/validate/check_result.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillmark::host {
namespace {

constexpr Outcome kEveryOutcome[] = {
#define QUILLMARK_EACH_OUTCOME(name, word, failure) Outcome::name,
    QUILLMARK_CHECK_OUTCOMES(QUILLMARK_EACH_OUTCOME)
#undef QUILLMARK_EACH_OUTCOME
};

TEST(CheckOutcome, EachWordReadsBackAsItsOutcome) {
  std::set<std::string> words;
  for (const Outcome outcome : kEveryOutcome) {
    const std::string word = outcomeText(outcome);
    EXPECT_TRUE(words.insert(word).second) << word << " names two outcomes";
    EXPECT_EQ(outcomeNamed(word), outcome) << word;
  }
  EXPECT_EQ(outcomeNamed("exploded"), std::nullopt);
  EXPECT_EQ(outcomeNamed(""), std::nullopt);
}

TEST(CheckOutcome, OnlyPassedAndSkippedAreNoFailure) {
  for (const Outcome outcome : kEveryOutcome) {
    EXPECT_EQ(isFailure(outcome), outcome != Outcome::Passed && outcome != Outcome::Skipped)
        << outcomeText(outcome);
  }
}

// Crashed and timed out are the parent's to see; any other outcome a child
// reports, and then exits cleanly, is the check's.
TEST(CheckOutcome, AChildsReportedOutcomeIsTakenWhenItExitsCleanly) {
  for (const Outcome outcome : kEveryOutcome) {
    if (outcome == Outcome::Crashed || outcome == Outcome::TimedOut) continue;
    const std::string word = outcomeText(outcome);
    ChildEnd end;
    end.how = ChildEnd::How::Exited;
    end.status = 0;
    end.report = R"({"checks":[{"name":"scenes","result":")" + word + R"(","message":"m"}]})";
    const CheckResult judged = judgeChild("scenes", end, 60);
    EXPECT_EQ(judged.outcome, outcome) << word << ": " << judged.message;
    EXPECT_EQ(judged.message, "m") << word;
  }
}

}  // namespace
}  // namespace quillmark::host

// A check's outcome and its word: every outcome a child reports reads back
// as itself, so none can pass for a child that exited before the check
// finished.

#include "host/validate/check_result.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/validate/report.h"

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
    end.report = tokenLine("t0k3n") + R"({"checks":[{"name":"scenes","result":")" + word +
                 R"(","message":"m"}]})";
    const CheckResult judged = judgeChild("scenes", end, 60, "t0k3n");
    EXPECT_EQ(judged.outcome, outcome) << word << ": " << judged.message;
    EXPECT_EQ(judged.message, "m") << word;
  }
}

// A report that says "passed" is believed only behind the token the child
// was given: one that something else wrote into the pipe, before the
// check's or instead of it, fails the check.
TEST(CheckOutcome, AReportWithoutTheChildsTokenIsNotBelieved) {
  const std::string passed = R"({"checks":[{"name":"scenes","result":"passed","message":""}]})";
  const struct {
    const char* what;
    std::string report;
  } kForged[] = {
      {"no token", passed},
      {"another token", tokenLine("f0rg3d") + passed},
      {"a report before the check's", passed + "\n" + tokenLine("t0k3n") + passed},
      {"the token alone", "t0k3n\n" + passed},
  };
  for (const auto& forged : kForged) {
    ChildEnd end;
    end.how = ChildEnd::How::Exited;
    end.status = 0;
    end.report = forged.report;
    const CheckResult judged = judgeChild("scenes", end, 60, "t0k3n");
    EXPECT_EQ(judged.outcome, Outcome::Failed) << forged.what;
    EXPECT_EQ(judged.message,
              "the report that came back is not the check's own (the child process exited with "
              "status 0)")
        << forged.what;
  }
}

TEST(CheckOutcome, ReportTokensDifferAndOnlyTheWholeLineCounts) {
  const std::string first = newReportToken();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_NE(first, newReportToken());
  // A stream in text mode ends the line with "\r\n".
  EXPECT_EQ(reportAfterToken(tokenLine("t") + "{}", "t"), "{}");
  EXPECT_EQ(reportAfterToken("report t\r\n{}", "t"), "{}");
  EXPECT_EQ(reportAfterToken("report tt\n{}", "t"), std::nullopt);
  EXPECT_EQ(reportAfterToken("report t", "t"), std::nullopt);
  EXPECT_EQ(reportAfterToken(tokenLine("") + "{}", ""), std::nullopt);
}

}  // namespace
}  // namespace quillmark::host

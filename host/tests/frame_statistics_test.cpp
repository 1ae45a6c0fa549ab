// A profile's figures over its frames: nearest-rank median and 99th
// percentile, the worst frame, and a time's share of a display's frame.

#include "host/profile/frame_statistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace quillmark::host {
namespace {

// 1, 2, ..., n, in reverse, so that the figures cannot come from the order
// the times were given in.
std::vector<std::uint64_t> countdown(std::uint64_t n) {
  std::vector<std::uint64_t> times(n);
  std::iota(times.rbegin(), times.rend(), std::uint64_t{1});
  return times;
}

TEST(FrameTimes, AreNearestRanksOfTheSortedTimes) {
  struct Case {
    std::vector<std::uint64_t> nanoseconds;
    FrameTimes expected;  // median, p99, worst
  };
  const Case cases[] = {
      {{7}, {7, 7, 7}},
      {{5, 1}, {1, 5, 5}},  // the lower middle: a time some frame took
      {{3, 1, 2}, {2, 3, 3}},
      {countdown(100), {50, 99, 100}},
      {countdown(1000), {500, 990, 1000}},
      {countdown(101), {51, 100, 101}},  // rank ceil(0.99 * 101) = 100
      {{4, 4, 4, 1000000}, {4, 1000000, 1000000}},
  };
  for (const Case& each : cases) {
    const FrameTimes got = frameTimes(each.nanoseconds);
    EXPECT_EQ(got.median, each.expected.median) << each.nanoseconds.size() << " frames";
    EXPECT_EQ(got.p99, each.expected.p99) << each.nanoseconds.size() << " frames";
    EXPECT_EQ(got.worst, each.expected.worst) << each.nanoseconds.size() << " frames";
  }
}

TEST(FrameTimes, NeedAFrame) { EXPECT_THROW(frameTimes({}), std::invalid_argument); }

TEST(BudgetPercent, IsTheTimeOverOneFrameAtThatRate) {
  EXPECT_DOUBLE_EQ(budgetPercent(16'666'667, 60), 100.00000200000001);
  EXPECT_DOUBLE_EQ(budgetPercent(1'000'000, 60), 6.0);
  EXPECT_DOUBLE_EQ(budgetPercent(1'000'000, 144), 14.4);
  EXPECT_DOUBLE_EQ(budgetPercent(1'000'000, 240), 24.0);
  EXPECT_DOUBLE_EQ(budgetPercent(0, 240), 0.0);
}

}  // namespace
}  // namespace quillmark::host

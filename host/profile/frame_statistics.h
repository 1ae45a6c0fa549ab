// What a profile says of the frames it measured: the spread of their times,
// and what a time is against a display's frame budget.
#pragma once

#include <cstdint>
#include <vector>

namespace quillmark::host {

// Times in nanoseconds, each by nearest rank: the smallest time that at
// least that share of the frames took no longer than. The median of an even
// count is so the lower of the middle two, and every figure is one frame's
// real time.
struct FrameTimes {
  std::uint64_t median = 0;
  std::uint64_t p99 = 0;    // the 99th percentile
  std::uint64_t worst = 0;  // the longest
};

// The spread of `nanoseconds`, one time a frame; at least one frame.
FrameTimes frameTimes(std::vector<std::uint64_t> nanoseconds);

// The refresh rates a profile weighs a frame against, in hertz.
inline constexpr unsigned kDisplayRates[] = {60, 144, 240};

// `nanoseconds` as a percentage of one frame at `hertz` (1e9 / hertz ns).
double budgetPercent(std::uint64_t nanoseconds, unsigned hertz);

}  // namespace quillmark::host

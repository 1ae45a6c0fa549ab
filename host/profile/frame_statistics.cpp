/*
 * Sorts the frame times once, then reads the median and 99th percentile by nearest rank and takes
 * the largest as the worst. budgetPercent weighs one time against a refresh rate.
 */
#include "host/profile/frame_statistics.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace quillmark::host {

namespace {

// The value of nearest rank ceil(percent / 100 * n) in `sorted` (n values).
std::uint64_t atPercent(const std::vector<std::uint64_t>& sorted, std::size_t percent) {
  // Rounds percent × n / 100 up. For 3 frames at 50 percent, (150 + 99) / 100 = 2, which picks the
  // second smallest.
  const std::size_t rank = (percent * sorted.size() + 99) / 100;
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace

FrameTimes frameTimes(std::vector<std::uint64_t> nanoseconds) {
  if (nanoseconds.empty()) throw std::invalid_argument("frameTimes: no frames");
  std::sort(nanoseconds.begin(), nanoseconds.end());
  return {atPercent(nanoseconds, 50), atPercent(nanoseconds, 99), nanoseconds.back()};
}

double budgetPercent(std::uint64_t nanoseconds, unsigned hertz) {
  return static_cast<double>(nanoseconds) * hertz / 1e9 * 100.0;
}

}  // namespace quillmark::host

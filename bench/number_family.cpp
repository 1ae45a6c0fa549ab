/*
 * Registers one timed run per formatter, named "Number/<formatter>". Each run writes every camera
 * value on each iteration. Each run's name is kept with whether its text matched the reference.
 */
#include "bench/number_family.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Quillmark/NumberText.h"
#include "bench/number_formatters.h"

namespace quillmark::bench {
namespace {

// Writes every camera value once per iteration with the formatter.
void formatNumbers(benchmark::State& state, FormatNumber format) {
  const std::vector<float>& values = cameraValues();
  // There is one byte beyond the longest text because the snprintf formatter also writes a NUL.
  char text[kMaxFixed6Length + 1];
  for (auto _ : state) {
    for (float value : values) {
      benchmark::DoNotOptimize(value);
      std::size_t length = format(value, text);
      benchmark::DoNotOptimize(length);
      benchmark::ClobberMemory();  // the text's bytes count as read
    }
  }
  // Items are iterations times values, 105 per iteration, so the reported rate is numbers written
  // per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

}  // namespace

std::vector<NumberRun> registerNumberFamily() {
  std::vector<NumberRun> runs;
  for (const NumberFormatter& formatter : numberFormatters()) {
    const std::string run = "Number/" + std::string(formatter.name);
    benchmark::RegisterBenchmark(run.c_str(), formatNumbers, formatter.format);
    // The exactness check runs here, once at registration, outside any timed loop.
    runs.push_back({run, writesPrintfText(formatter)});
  }
  return runs;
}

std::size_t numbersPerIteration() { return cameraValues().size(); }

}  // namespace quillmark::bench

#include "number_family.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "NumberText.h"
#include "reference_panel.h"

namespace quillmark::bench {
namespace {

// Room for any "%f" text of a float and snprintf's NUL.
constexpr std::size_t kTextCapacity = kMaxFixed6Length + 1;

// Each formatter writes `value`'s text to `out` and returns its length.
std::size_t withSnprintf(float value, char* out) noexcept {
  const int length = std::snprintf(out, kTextCapacity, "%f", static_cast<double>(value));
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

std::size_t withToChars(float value, char* out) noexcept {
  const std::to_chars_result result =
      std::to_chars(out, out + kTextCapacity, value, std::chars_format::fixed, 6);
  return static_cast<std::size_t>(result.ptr - out);
}

std::size_t withFmt(float value, char* out) {
  return static_cast<std::size_t>(fmt::format_to(out, "{:.6f}", value) - out);
}

// Values like a camera's settings, the five kinds interleaved as a panel
// mixes them: FOV 60 to 130, distance 100 to 400, speed 0.1 to 10, angle -1
// to -15 and stiffness 0 to 1, 21 of each.
std::vector<float> makeCameraValues() {
  constexpr int kSteps = 20;
  std::vector<float> values;
  for (int i = 0; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;
    for (float value : {60 + 70 * t, 100 + 300 * t, 0.1f + 9.9f * t, -1 - 14 * t, t})
      values.push_back(value);
  }
  return values;
}

const std::vector<float>& cameraValues() {
  static const std::vector<float> values = makeCameraValues();
  return values;
}

// Writes every camera value once per iteration. The formatter is a template
// argument, so each run calls it directly, as code using it would.
template <auto format>
void formatNumbers(benchmark::State& state) {
  const std::vector<float>& values = cameraValues();
  char text[kTextCapacity];
  for (auto _ : state) {
    for (float value : values) {
      benchmark::DoNotOptimize(value);
      std::size_t length = format(value, text);
      benchmark::DoNotOptimize(length);
      benchmark::ClobberMemory();  // the text's bytes count as read
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

struct Formatter {
  const char* name;
  std::size_t (*format)(float, char*);
  void (*measure)(benchmark::State&);
};

constexpr Formatter kFormatters[] = {
    {"formatFixed6", &formatFixed6, &formatNumbers<&formatFixed6>},
    {"snprintf", &withSnprintf, &formatNumbers<&withSnprintf>},
    {"to_chars", &withToChars, &formatNumbers<&withToChars>},
    {"fmt", &withFmt, &formatNumbers<&withFmt>},
};

bool writesPrintfText(const Formatter& formatter) {
  char text[kTextCapacity];
  for (float value : cameraValues()) {
    const std::size_t length = formatter.format(value, text);
    if (std::string_view(text, length) != reference::printfFixed(value)) return false;
  }
  return true;
}

}  // namespace

std::vector<NumberFormatter> registerNumberFamily() {
  std::vector<NumberFormatter> formatters;
  for (const Formatter& formatter : kFormatters) {
    const std::string run = std::string("Number/") + formatter.name;
    benchmark::RegisterBenchmark(run.c_str(), formatter.measure);
    formatters.push_back({run, writesPrintfText(formatter)});
  }
  return formatters;
}

std::size_t numbersPerIteration() { return cameraValues().size(); }

}  // namespace quillmark::bench

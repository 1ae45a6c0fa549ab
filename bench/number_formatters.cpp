/*
 * Four formatters share one function-pointer signature, so benchmark runs and the pass loop can
 * call any of them alike. cameraValues builds the value set once, on first use. writesPrintfText
 * compares a formatter's text with reference::printfFixed.
 */
#include "bench/number_formatters.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdio>

#include "Quillmark/NumberText.h"
#include "reference/reference_panel.h"

namespace quillmark::bench {
namespace {

// Room for any "%f" text of a float and snprintf's NUL.
constexpr std::size_t kTextCapacity = kMaxFixed6Length + 1;

std::size_t withFormatFixed6(float value, char* out) { return formatFixed6(value, out); }

std::size_t withSnprintf(float value, char* out) {
  const int length = std::snprintf(out, kTextCapacity, "%f", static_cast<double>(value));
  // A negative snprintf result becomes length 0, rather than a huge size_t from the cast.
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

std::size_t withToChars(float value, char* out) {
  const std::to_chars_result result =
      std::to_chars(out, out + kTextCapacity, value, std::chars_format::fixed, 6);
  // This uses the float overload, not a widened double, and writes no NUL.
  return static_cast<std::size_t>(result.ptr - out);
}

std::size_t withFmt(float value, char* out) {
  return static_cast<std::size_t>(fmt::format_to(out, "{:.6f}", value) - out);
}

// The order matters: callers take the first entry as the plugin's formatFixed6.
constexpr NumberFormatter kFormatters[] = {
    {"formatFixed6", &withFormatFixed6},
    {"snprintf", &withSnprintf},
    {"to_chars", &withToChars},
    {"fmt", &withFmt},
};

std::vector<float> makeCameraValues() {
  constexpr int kSteps = 20;
  std::vector<float> values;
  for (int i = 0; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;
    // The five kinds are interleaved for each t: at i = 10, t is 0.5, giving 95, 250, 5.05, -8 and
    // 0.5. Twenty-one steps of five make 105 values.
    for (float value : {60 + 70 * t, 100 + 300 * t, 0.1f + 9.9f * t, -1 - 14 * t, t})
      values.push_back(value);
  }
  return values;
}

}  // namespace

std::span<const NumberFormatter> numberFormatters() { return kFormatters; }

const NumberFormatter* numberFormatterNamed(std::string_view name) {
  for (const NumberFormatter& formatter : kFormatters) {
    if (formatter.name == name) return &formatter;
  }
  return nullptr;
}

const std::vector<float>& cameraValues() {
  // The vector is built on the first call and shared after it; C++ makes that first initialisation
  // thread-safe.
  static const std::vector<float> values = makeCameraValues();
  return values;
}

bool writesPrintfText(const NumberFormatter& formatter) {
  char text[kTextCapacity];
  for (float value : cameraValues()) {
    const std::size_t length = formatter.format(value, text);
    // The check returns false at the first value whose text differs.
    if (std::string_view(text, length) != reference::printfFixed(value)) return false;
  }
  return true;
}

}  // namespace quillmark::bench

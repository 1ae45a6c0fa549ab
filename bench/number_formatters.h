// The ways to write a float's "%f" text that the Number family and the pass
// loop measure, and the camera-like values they write.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace quillmark::bench {

// Writes the value's text to `out` (room for any float's and a NUL) and
// returns its length.
using FormatNumber = std::size_t (*)(float value, char* out);

struct NumberFormatter {
  std::string_view name;  // "formatFixed6", "snprintf", "to_chars", "fmt"
  FormatNumber format;
};

// Every formatter, the plugin's formatFixed6 first.
std::span<const NumberFormatter> numberFormatters();
// The formatter of that name, or null.
const NumberFormatter* numberFormatterNamed(std::string_view name);

// Values like a camera's settings, the five kinds interleaved as a panel
// mixes them: FOV 60 to 130, distance 100 to 400, speed 0.1 to 10, angle -1
// to -15 and stiffness 0 to 1, 21 of each.
const std::vector<float>& cameraValues();

// Whether the formatter writes the reference's "%f" text for every value.
bool writesPrintfText(const NumberFormatter& formatter);

}  // namespace quillmark::bench

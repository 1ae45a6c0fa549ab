// The Number family of quillmark-bench: the plugin's formatFixed6 against the
// usual ways to print a float with six decimals, over values like a camera's
// settings.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillmark::bench {

// One way of writing a float's "%f" text.
struct NumberFormatter {
  std::string run;  // its run's name, "Number/<formatter>"
  bool exact;       // wrote snprintf's "%f" text for every value measured
};

// Registers a run per formatter, formatFixed6 first, and checks, once, each
// one's text for every value against the reference's "%f" text.
std::vector<NumberFormatter> registerNumberFamily();

// How many numbers one iteration of a Number run writes.
std::size_t numbersPerIteration();

}  // namespace quillmark::bench

// The Number family of quillmark-bench: the plugin's formatFixed6 against the
// usual ways to print a float with six decimals, over values like a camera's
// settings.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillmark::bench {

// One run of the family: a formatter, and whether it wrote the right text.
struct NumberRun {
  std::string run;  // its run's name, "Number/<formatter>"
  bool exact;       // wrote snprintf's "%f" text for every value measured
};

// Registers a run per formatter, formatFixed6 first, and checks, once, each
// one's text for every value against the reference's "%f" text.
std::vector<NumberRun> registerNumberFamily();

// How many numbers one iteration of a Number run writes.
std::size_t numbersPerIteration();

}  // namespace quillmark::bench

// quillmark-pass-loop FAMILY PASSES CARS: runs one family's draw pass (pass,
// floor or naive, as in quillmark-bench) PASSES times over the benchmark's
// scene with CARS qualifying cars, and nothing else, so that an instruction
// counter can tell the cost of one pass from two runs (see callgrind-pass).
// quillmark-pass-loop number:FORMATTER ROUNDS: writes every camera-like value
// of the Number family ROUNDS times with that formatter, likewise.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "Quillmark/NumberText.h"
#include "bench/bench_world.h"
#include "bench/number_formatters.h"
#include "bench/reference_passes.h"

namespace {

bool parseCount(const char* text, long& count) {
  char* end = nullptr;
  count = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && count >= 0;
}

// Writes every camera value `rounds` times; returns the bytes written, so
// that no text goes unused.
unsigned long long writeNumbers(const quillmark::bench::NumberFormatter& formatter, long rounds) {
  char text[quillmark::kMaxFixed6Length + 1];
  unsigned long long bytes = 0;
  for (long round = 0; round < rounds; ++round) {
    for (float value : quillmark::bench::cameraValues()) bytes += formatter.format(value, text);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmark::bench;
  constexpr std::string_view kNumberPrefix = "number:";
  if (argc == 3 && std::string_view(argv[1]).starts_with(kNumberPrefix)) {
    const NumberFormatter* formatter =
        numberFormatterNamed(std::string_view(argv[1]).substr(kNumberPrefix.size()));
    long rounds = 0;
    if (formatter == nullptr || !parseCount(argv[2], rounds)) {
      std::fprintf(stderr, "usage: %s number:formatFixed6|snprintf|to_chars|fmt ROUNDS\n", argv[0]);
      return 2;
    }
    const unsigned long long bytes = writeNumbers(*formatter, rounds);
    std::printf("%s: %ld rounds of %zu values wrote %llu bytes\n", argv[1], rounds,
                cameraValues().size(), bytes);
    return 0;
  }
  long passes = 0;
  long cars = 0;
  const char* family = argc == 4 ? argv[1] : "";
  const bool known = std::strcmp(family, "pass") == 0 || std::strcmp(family, "floor") == 0 ||
                     std::strcmp(family, "naive") == 0;
  if (!known || !parseCount(argv[2], passes) || !parseCount(argv[3], cars)) {
    std::fprintf(stderr, "usage: %s pass|floor|naive PASSES CARS  (counts of 0 or more)\n",
                 argv[0]);
    return 2;
  }
  showScene(static_cast<int>(cars));
  std::optional<LoadedPlugin> plugin;
  pluginsdk::host::Drawable pass;
  if (std::strcmp(family, "pass") == 0) {
    pass = plugin.emplace().drawPass();
  } else if (std::strcmp(family, "floor") == 0) {
    pass = FloorPass(kDefaultName, kDefaultSettings);
  } else {
    pass = NaivePass();
  }
  ConsumingSink sink;
  const CanvasWrapper canvas(sink);
  for (long i = 0; i < passes; ++i) pass(canvas);
  std::printf("%s: %ld passes at %ld cars drew %llu panels\n", family, passes, cars,
              static_cast<unsigned long long>(sink.panels()));
  return 0;
}

// quillmark-bench: the plugin's draw pass (Pass) side by side with the same
// SDK calls given ready-made texts (Floor) and with texts built the common
// way (Naive), for 0 (no replay), 1, 6, 8 and 64 qualifying cars; each run
// reports allocations, SDK calls and panels per pass. Then the plugin's
// number text against its peers (Number). A summary at the end sets the
// figures against the goals.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_world.h"
#include "bench/number_family.h"
#include "bench/reference_passes.h"
#include "canvas/recorded_frame.h"
#include "host/allocations/allocations.h"

namespace quillmark::bench {
namespace {

// The families, and the qualifying cars each runs with (0: no replay shown).
constexpr const char* kFamilies[] = {"Pass", "Floor", "Naive"};
constexpr int kCarCounts[] = {0, 1, 6, 8, 64};

// Runs `pass` over the scene for state.range(0) cars and sets the counters.
void measure(benchmark::State& state, const pluginsdk::host::Drawable& pass) {
  ConsumingSink sink;
  const CanvasWrapper canvas(sink);
  pluginsdk::host::World& world = pluginsdk::host::world();
  world.clearCalls();
  const std::uint64_t allocationsBefore = *host::allocationCount();
  for (auto _ : state) pass(canvas);
  const std::uint64_t allocations = *host::allocationCount() - allocationsBefore;

  using benchmark::Counter;
  state.counters["allocs"] = Counter(static_cast<double>(allocations), Counter::kAvgIterations);
  state.counters["sdk_calls"] =
      Counter(static_cast<double>(world.callCount()), Counter::kAvgIterations);
  state.counters["panels"] = Counter(static_cast<double>(sink.panels()), Counter::kAvgIterations);
}

void Pass(benchmark::State& state) {
  showScene(static_cast<int>(state.range(0)));
  const LoadedPlugin plugin;
  measure(state, plugin.drawPass());
}

void Floor(benchmark::State& state) {
  showScene(static_cast<int>(state.range(0)));
  const pluginsdk::host::Drawable pass = FloorPass(kDefaultName, kDefaultSettings);
  measure(state, pass);
}

void Naive(benchmark::State& state) {
  showScene(static_cast<int>(state.range(0)));
  const pluginsdk::host::Drawable pass = NaivePass();
  measure(state, pass);
}

std::string passRunName(const char* family, int cars) {
  return std::string(family) + "/cars:" + std::to_string(cars);
}

void carCounts(benchmark::internal::Benchmark* family) {
  family->ArgName("cars");
  for (int cars : kCarCounts) family->Arg(cars);
}

BENCHMARK(Pass)->Apply(carCounts);
BENCHMARK(Floor)->Apply(carCounts);
BENCHMARK(Naive)->Apply(carCounts);

// What one pass drew and the SDK calls it made.
struct PassRecord {
  std::vector<canvas::CanvasOp> ops;
  std::vector<pluginsdk::host::Operation> calls;
  bool operator==(const PassRecord&) const = default;
};

// One call of `pass` over the scene shown, with the call log on.
PassRecord recordPass(const pluginsdk::host::Drawable& pass) {
  pluginsdk::host::World& world = pluginsdk::host::world();
  canvas::FrameRecorder canvas;
  world.setLogging(true);
  world.clearCalls();
  pass(CanvasWrapper(canvas));
  PassRecord record{canvas.ops(), world.calls()};
  world.setLogging(false);
  return record;
}

// The floor and naive passes are only worth measuring against the plugin's
// while all three do the same work: the same SDK calls in the same order,
// drawing the reference panel. Empty when they do; otherwise what differs,
// and where.
std::optional<std::string> unlikePasses() {
  for (int cars : {1, 8}) {
    showScene(cars);
    PassRecord plugin;
    {
      const LoadedPlugin loaded;
      plugin = recordPass(loaded.drawPass());
    }
    const std::string where = " (cars:" + std::to_string(cars) + ")";
    const std::pair<const char*, PassRecord> others[] = {
        {"floor", recordPass(FloorPass(kDefaultName, kDefaultSettings))},
        {"naive", recordPass(NaivePass())},
    };
    for (const auto& [family, other] : others) {
      if (other.calls != plugin.calls)
        return std::string("the ") + family + " pass makes other SDK calls than the plugin's" +
               where;
      if (other.ops != plugin.ops)
        return std::string("the plugin's pass draws other than the ") + family +
               " pass, which draws the reference panel" + where;
    }
  }
  return std::nullopt;
}

// What the summary needs of one run.
struct Figures {
  double nanoseconds = 0;  // CPU time per iteration: a pass, or a Number run's set of values
  double allocs = 0;
  double panels = 0;
};

// Passes every report on to `display`, the reporter --benchmark_format asked
// for, and keeps the figures of each run for the summary: of repeated runs
// the median, of a single run the run itself. A console display gets one
// line a run, in the order of `order`, once all have run (random
// interleaving runs them in any order); any other format gets every report
// as it comes, so JSON and CSV get every run the library reports.
class KeepingReporter final : public benchmark::BenchmarkReporter {
 public:
  KeepingReporter(benchmark::BenchmarkReporter& display, std::vector<std::string> order)
      : display_(display),
        console_(dynamic_cast<benchmark::ConsoleReporter*>(&display) != nullptr),
        order_(std::move(order)) {}

  bool console() const noexcept { return console_; }

  bool ReportContext(const Context& context) override { return display_.ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.str();
      if (!median && medians_.count(name) != 0) continue;
      if (median) medians_.insert(name);
      kept_.insert_or_assign(name, run);
    }
    if (!console_) display_.ReportRuns(runs);
  }

  void Finalize() override {
    if (console_) {
      for (const std::string& name : order_) {
        const auto found = kept_.find(name);
        if (found != kept_.end()) display_.ReportRuns({found->second});
      }
    }
    display_.Finalize();
  }

  bool empty() const noexcept { return kept_.empty(); }

  // The figures of the run of this name, or nothing when that run did not
  // happen (a --benchmark_filter left it out).
  std::optional<Figures> find(const std::string& name) const {
    const auto found = kept_.find(name);
    if (found == kept_.end()) return std::nullopt;
    const Run& run = found->second;
    return Figures{run.GetAdjustedCPUTime() *
                       benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                       benchmark::GetTimeUnitMultiplier(run.time_unit),
                   counter(run, "allocs"), counter(run, "panels")};
  }
  std::optional<Figures> find(const char* family, int cars) const {
    return find(passRunName(family, cars));
  }

 private:
  static double counter(const Run& run, const char* name) {
    const auto found = run.counters.find(name);
    return found == run.counters.end() ? 0 : found->second.value;
  }

  benchmark::BenchmarkReporter& display_;
  bool console_;
  std::vector<std::string> order_;
  std::map<std::string, Run> kept_;
  std::set<std::string> medians_;
};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// The Number family: each formatter's time per number, whether it wrote
// snprintf's text for every value, and formatFixed6's speed-up over the
// fastest of the others that did. Returns whether formatFixed6 was exact.
bool printNumberSummary(std::FILE* out, const KeepingReporter& results,
                        const std::vector<NumberRun>& formatters) {
  const double numbers = static_cast<double>(numbersPerIteration());
  const NumberRun& ours = formatters.front();
  bool anyRan = false;
  for (const NumberRun& formatter : formatters)
    anyRan = anyRan || results.find(formatter.run) != std::nullopt;
  if (!anyRan) return ours.exact;
  std::fprintf(out, "  number text, CPU time per number over %g camera-like values:\n", numbers);
  const NumberRun* fastest = nullptr;
  double fastestTime = 0;
  for (const NumberRun& formatter : formatters) {
    const std::optional<Figures> figures = results.find(formatter.run);
    if (figures == std::nullopt) continue;
    const double perNumber = figures->nanoseconds / numbers;
    std::fprintf(out, "    %-20s %7.1f ns  %s\n", formatter.run.c_str(), perNumber,
                 formatter.exact ? "exact" : "differs from snprintf");
    if (&formatter == &ours || !formatter.exact) continue;
    if (fastest == nullptr || perNumber < fastestTime) {
      fastest = &formatter;
      fastestTime = perNumber;
    }
  }
  std::fprintf(out, "    formatFixed6 writes snprintf's text [%s]\n", verdict(ours.exact));
  const std::optional<Figures> oursFigures = results.find(ours.run);
  if (oursFigures != std::nullopt && fastest != nullptr) {
    std::fprintf(out, "    formatFixed6 speed-up over the fastest exact peer (%s): %.2f\n",
                 fastest->run.c_str(), fastestTime / (oursFigures->nanoseconds / numbers));
  }
  return ours.exact;
}

// Written to `out`: standard output after the console's table, standard
// error when standard output carries JSON or CSV.
void printSummary(std::FILE* out, const KeepingReporter& results,
                  const std::vector<NumberRun>& formatters) {
  std::fprintf(out, "\nSummary (median CPU time per pass or per number; goals in brackets)\n");
  bool allMet = true;
  for (int cars : {6, 8}) {
    const std::optional<Figures> pass = results.find("Pass", cars);
    const std::optional<Figures> floor = results.find("Floor", cars);
    const std::optional<Figures> naive = results.find("Naive", cars);
    if (pass == std::nullopt || floor == std::nullopt || naive == std::nullopt) continue;
    const double overFloor = pass->nanoseconds / floor->nanoseconds;
    const double naiveOver = naive->nanoseconds / pass->nanoseconds;
    allMet = allMet && overFloor <= 1.5 && naiveOver >= 4;
    std::fprintf(out, "  %2d cars: pass/floor %.2f [<= 1.5, %s]   naive/pass %.2f [>= 4, %s]\n",
                 cars, overFloor, verdict(overFloor <= 1.5), naiveOver, verdict(naiveOver >= 4));
    // The pass cannot cost less than the floor, so naive/pass is at most this.
    std::fprintf(out, "           naive/floor %.2f\n", naive->nanoseconds / floor->nanoseconds);
  }
  bool allocationsShown = false;
  for (int cars : kCarCounts) {
    const std::optional<Figures> pass = results.find("Pass", cars);
    const std::optional<Figures> floor = results.find("Floor", cars);
    if (pass == std::nullopt || floor == std::nullopt) continue;
    if (!allocationsShown)
      std::fprintf(out, "  allocations per pass (per panel), pass against floor [equal]:\n");
    allocationsShown = true;
    const bool equal = pass->allocs == floor->allocs;
    allMet = allMet && equal;
    auto perPanel = [](const Figures& f) { return f.panels > 0 ? f.allocs / f.panels : 0.0; };
    std::fprintf(out, "    %2d cars: pass %g (%g), floor %g (%g) [%s]\n", cars, pass->allocs,
                 perPanel(*pass), floor->allocs, perPanel(*floor), verdict(equal));
  }
  const std::optional<Figures> eight = results.find("Pass", 8);
  const std::optional<Figures> sixtyFour = results.find("Pass", 64);
  if (eight != std::nullopt && sixtyFour != std::nullopt) {
    const double growth = sixtyFour->nanoseconds / eight->nanoseconds;
    const bool linear = growth >= 7.2 && growth <= 8.8;
    allMet = allMet && linear;
    std::fprintf(out, "  pass at 64 cars / pass at 8 cars: %.2f [7.2 to 8.8, %s]\n", growth,
                 verdict(linear));
  }
  allMet = printNumberSummary(out, results, formatters) && allMet;
  std::fprintf(out, "  %s\n", allMet ? "every goal met" : "some goal MISSED");
}

}  // namespace
}  // namespace quillmark::bench

// Unless the command line says otherwise, every benchmark runs in nine
// repetitions interleaved at random with the others, and the summary takes
// medians: on a machine shared with other work, that keeps a burst of load
// from landing on one family alone. Google Benchmark's own flags are
// honoured, --benchmark_format among them; the summary follows the console's
// table on standard output, and goes to standard error when standard output
// carries JSON or CSV, so that it stays whole for a program to read.
int main(int argc, char** argv) {
  std::vector<char*> arguments{argv[0]};
  char repetitions[] = "--benchmark_repetitions=9";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  char minTime[] = "--benchmark_min_time=0.1";
  for (char* fallback : {repetitions, interleave, aggregatesOnly, minTime})
    arguments.push_back(fallback);
  // Later flags win, so the command line's come after the defaults.
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);

  using namespace quillmark::bench;
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  if (const std::optional<std::string> unlike = unlikePasses()) {
    std::fprintf(stderr, "quillmark-bench: %s\n", unlike->c_str());
    return 1;
  }
  const std::vector<NumberRun> formatters = registerNumberFamily();

  // The console shows the runs in this order: families as registered, each
  // by its car count, then the number formatters.
  std::vector<std::string> order;
  for (const char* family : kFamilies) {
    for (int cars : kCarCounts) order.push_back(passRunName(family, cars));
  }
  for (const NumberRun& formatter : formatters) order.push_back(formatter.run);

  // The library keeps the display reporter it makes.
  KeepingReporter reporter(*benchmark::CreateDefaultDisplayReporter(), std::move(order));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Nothing ran with --benchmark_list_tests or a filter that matched nothing.
  if (!reporter.empty()) printSummary(reporter.console() ? stdout : stderr, reporter, formatters);
  return 0;
}

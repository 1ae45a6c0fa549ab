// quillmark-trace-bench: the trace writer's throughput over frames the plugin
// recorded, in bytes of trace a second, for 6 and 64 qualifying cars, with
// and without the queries (run --calls). The stream takes the bytes and
// drops them, so that only the writer is measured.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <streambuf>

#include "bench/bench_world.h"
#include "canvas/recorded_frame.h"
#include "host/render/trace_writer.h"

namespace quillmark::bench {
namespace {

// Counts what it is given and keeps none of it.
class DroppingBuffer final : public std::streambuf {
 public:
  std::int64_t bytes = 0;

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    benchmark::DoNotOptimize(text);
    bytes += count;
    return count;
  }
  int_type overflow(int_type c) override {
    ++bytes;
    return traits_type::not_eof(c);
  }
};

// One frame of the plugin's pass over `cars` qualifying cars, with the
// queries in their places when `withCalls`.
canvas::RecordedFrame recordedFrame(int cars, bool withCalls) {
  showScene(cars);
  const LoadedPlugin plugin;
  canvas::FrameRecorder recorder;
  pluginsdk::host::World& world = pluginsdk::host::world();
  if (withCalls) world.setObserver(&recorder);
  plugin.drawPass()(CanvasWrapper(recorder));
  world.setObserver(nullptr);
  return recorder.take();
}

void Trace(benchmark::State& state) {
  const bool withCalls = state.range(1) != 0;
  const canvas::RecordedFrame frame = recordedFrame(static_cast<int>(state.range(0)), withCalls);
  DroppingBuffer dropped;
  std::ostream out(&dropped);
  std::uint64_t frameNumber = 0;
  {
    host::TraceWriter writer(out);
    for (auto _ : state) writer.writeFrame(frameNumber++, frame, withCalls);
  }
  state.SetBytesProcessed(dropped.bytes);
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(dropped.bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(Trace)->ArgNames({"cars", "calls"})->ArgsProduct({{6, 64}, {0, 1}});

}  // namespace
}  // namespace quillmark::bench

BENCHMARK_MAIN();

// Rows per second of the trace tool, its output going to /dev/null: the
// reference ball over a million steps (and over one bounce, for a quick
// run), one row per step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "tools/trace_tool.h"

namespace {

void BM_TraceRows(benchmark::State& state) {
  const std::string steps = std::to_string(state.range(0));
  const char* const argv[] = {"quindarvex-trace", "--steps", steps.c_str(),
                              nullptr};
  std::FILE* null_output = std::fopen("/dev/null", "w");
  if (null_output == nullptr) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  for (auto _ : state) {
    if (trace_main(3, argv, null_output, stderr) != 0) {
      state.SkipWithError("trace failed");
      break;
    }
  }
  std::fclose(null_output);
  state.counters["rows_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * state.range(0)),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TraceRows)->Arg(1000000)->Arg(2347)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

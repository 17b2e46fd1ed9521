// Rows per second of the trace tool, its output going to /dev/null, and of
// the library's CSV and its spreadsheet CSV with a decimal comma, handed to
// a sink that drops them: the reference ball over a million steps (and over
// one bounce, for a quick run), one row per step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "tools/trace_tool.h"
#include "trace/spreadsheet.h"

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

class DroppingSink : public TraceSink {
 public:
  bool write(const char* data, std::size_t size) override {
    benchmark::DoNotOptimize(data);
    benchmark::DoNotOptimize(size);
    return true;
  }
};

void rows_per_second(benchmark::State& state) {
  state.counters["rows_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * state.range(0)),
      benchmark::Counter::kIsRate);
}

void BM_CsvRows(benchmark::State& state) {
  TraceOptions options;
  options.steps = static_cast<std::uint64_t>(state.range(0));
  DroppingSink sink;
  for (auto _ : state) write_trace_csv(options, sink);
  rows_per_second(state);
}
BENCHMARK(BM_CsvRows)
    ->Arg(1000000)
    ->Arg(2347)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SpreadsheetRows(benchmark::State& state) {
  TraceOptions options;
  options.steps = static_cast<std::uint64_t>(state.range(0));
  SpreadsheetOptions spreadsheet;
  spreadsheet.marks = decimal_comma_marks;
  spreadsheet.labels = trace_csv_columns(false);
  DroppingSink sink;
  for (auto _ : state) write_spreadsheet_csv(options, spreadsheet, sink);
  rows_per_second(state);
}
BENCHMARK(BM_SpreadsheetRows)
    ->Arg(1000000)
    ->Arg(2347)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

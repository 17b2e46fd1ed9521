// The cost of showing a step of a long run again: a run of 1,000,000 steps
// (the reference ball, then half its spin from step 400,000, then the
// fastest speed from step 700,000), each iteration one step drawn at random
// shown again from the run's cached states. Target: at most 50 ms a step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "lesson/ghost.h"
#include "lesson/record.h"
#include "lesson/rewind.h"

namespace {

constexpr std::uint64_t run_steps = 1000000;

struct LongRun {
  Animation animation;
  LessonRun run{animation};
  RecordedRun recorded{run};
  GhostRun ghost;
  RunTimeline timeline{recorded, ghost};

  LongRun() {
    timeline.set_follow(true);
    RunRecord record{run_steps, {}};
    TraceEvent half_spin;
    half_spin.kind = TraceEvent::param;
    half_spin.param_index = 2;
    half_spin.value = 1;
    half_spin.step = 400000;
    TraceEvent fastest;
    fastest.kind = TraceEvent::speed;
    fastest.value = 7;
    fastest.step = 700000;
    record.events = {half_spin, fastest};
    recorded.replay(record);
  }
};

LongRun& long_run() {
  static LongRun* run = new LongRun;
  return *run;
}

void BM_ShowRandomStep(benchmark::State& state) {
  LongRun& r = long_run();
  std::mt19937_64 random(20261218);
  std::uniform_int_distribution<std::uint64_t> step(0, run_steps);
  for (auto _ : state) {
    r.timeline.show(step(random));
    benchmark::DoNotOptimize(r.animation.model);
  }
  state.counters["cached_states"] =
      static_cast<double>(r.timeline.cached_states());
}
BENCHMARK(BM_ShowRandomStep)->Unit(benchmark::kMillisecond);

// The worst case: the step just before a cached state, replayed from the
// one before it.
void BM_ShowStepBeforeACheckpoint(benchmark::State& state) {
  LongRun& r = long_run();
  std::uint64_t n = RunTimeline::checkpoint_interval * 300 - 1;
  for (auto _ : state) {
    r.timeline.show(n);
    benchmark::DoNotOptimize(r.animation.model);
    n = n == RunTimeline::checkpoint_interval * 300 - 1
            ? RunTimeline::checkpoint_interval * 800 - 1
            : RunTimeline::checkpoint_interval * 300 - 1;
  }
}
BENCHMARK(BM_ShowStepBeforeACheckpoint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

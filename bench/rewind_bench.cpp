// The cost of showing a step of a long run again: a run of 1,000,000 steps
// (the reference ball, then half its spin from step 400,000, then the
// fastest speed from step 700,000), each iteration one step drawn at random
// shown again from the run's cached states. Target: at most 50 ms a step.
// The same with a pinned run of the slowest speed beside the fastest, whose
// ghost takes twenty steps for each step replayed.
//
// And what a long run keeps: the page's engine at the fastest speed, with
// every option on, the camera keeping the ball in view and a pinned run,
// driven to 20,000,000 steps; the heap that it holds at 1, 5 and 20 million
// steps, per million steps. Target: at most 2 MB per million steps. The
// test suite's quick run goes to 1,000,000 steps only.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "draw/follow.h"
#include "draw/frame.h"
#include "lesson/engine.h"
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

// A pinned run of the slowest speed beside a live run of the fastest: each
// step replayed takes twenty of the ghost's.
struct PinnedLongRun {
  Animation animation;
  LessonRun run{animation};
  RecordedRun recorded{run};
  GhostRun ghost;
  RunTimeline timeline{recorded, ghost};

  PinnedLongRun() {
    timeline.set_follow(true);
    TraceEvent slowest;
    slowest.kind = TraceEvent::speed;
    slowest.value = 1;
    slowest.step = 1;
    recorded.replay({3000, {slowest}});
    ghost.pin(timeline.pin());
    TraceEvent fastest = slowest;
    fastest.value = 7;
    recorded.choose(fastest);
    while (run.steps() < run_steps) {
      timeline.set_camera_shift(
          follow_ball(timeline.camera_shift(), ball_pose(animation.model)));
      recorded.step();
    }
  }
};

void BM_ShowRandomStepPinned(benchmark::State& state) {
  static PinnedLongRun* r = new PinnedLongRun;
  std::mt19937_64 random(20270102);
  std::uniform_int_distribution<std::uint64_t> step(0, run_steps);
  for (auto _ : state) {
    r->timeline.show(step(random));
    benchmark::DoNotOptimize(r->animation.model);
  }
  state.counters["cached_states"] =
      static_cast<double>(r->timeline.cached_states());
}
BENCHMARK(BM_ShowRandomStepPinned)->Unit(benchmark::kMillisecond);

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

// The bytes allocated now, small and large blocks.
double heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

void BM_HeldPerMillionSteps(benchmark::State& state) {
  constexpr std::uint64_t million = 1000000;
  constexpr int frame_steps = 100;
  for (auto _ : state) {
    const double heap_before = heap_in_use();
    LessonEngine engine;
    EngineOptions options;
    options.follow = true;
    options.overlay = {true, true, true, true};
    options.running = true;
    engine.set_options(options);
    // The reference ball pinned, against the fastest speed.
    engine.steps(3000);
    engine.pin();
    TraceEvent fastest;
    fastest.kind = TraceEvent::speed;
    fastest.value = 7;
    engine.choose(fastest);
    for (std::uint64_t millions : {1, 5, 20}) {
      if (millions > static_cast<std::uint64_t>(state.range(0))) break;
      while (engine.run().steps() + frame_steps <= millions * million) {
        engine.next_frame(frame_steps);
      }
      const std::string at = "_at_" + std::to_string(millions) + "M";
      const double per_million = 1.0 / static_cast<double>(millions);
      state.counters["MB_per_M" + at] =
          (heap_in_use() - heap_before) / 1e6 * per_million;
      state.counters["states_per_M" + at] =
          static_cast<double>(engine.timeline().cached_states()) * per_million;
      state.counters["take_offs_per_M" + at] =
          static_cast<double>(engine.run().take_offs().size()) * per_million;
    }
    benchmark::DoNotOptimize(engine.animation().model);
  }
}
// The last million of steps: 1 (a quick look) or 20.
BENCHMARK(BM_HeldPerMillionSteps)
    ->Arg(1)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

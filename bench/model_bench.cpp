// The cost of the model's steps: a flight step, a contact step and one whole
// bounce of the reference ball; and a whole contact of the ideal ball
// against one of the real ball's.
#include <benchmark/benchmark.h>

#include "model/ball_model.h"
#include "model/real_contact.h"

namespace {

constexpr int reference_bounce_steps = 2347;
constexpr int impact_step = 2331;  // the 2331st step of the run
// Flight times below this are well before the impact of the reference ball
// (8.15 s), so every timed step is a plain flight step.
constexpr float last_timed_flight_time = 8.0f;

void BM_FlightStep(benchmark::State& state) {
  ModelState model = start_model();
  advance_ball(model);  // the launch step
  for (auto _ : state) {
    advance_ball(model);
    if (model.flight_time > last_timed_flight_time) model.flight_time = 0;
  }
  benchmark::DoNotOptimize(model);
}
BENCHMARK(BM_FlightStep);

void BM_ContactStep(benchmark::State& state) {
  ModelState model = start_model();
  for (int step = 0; step < impact_step; ++step) advance_ball(model);
  // Fifteen contact steps evaluate the contact at 1, 6, ... 71 contact_dt;
  // the clock is set back before the step that would take off.
  const double last_contact_time = 71.5 * model.contact_dt;
  const double first_contact_time = model.contact_time;
  for (auto _ : state) {
    advance_ball(model);
    if (model.contact_time > last_contact_time) {
      model.contact_time = first_contact_time;
    }
  }
  benchmark::DoNotOptimize(model);
  if (model.ball_phase != contact_phase) state.SkipWithError("left contact");
}
BENCHMARK(BM_ContactStep);

// One launch, flight, impact, fifteen contact steps and the take-off: the
// reference ball shuttles, so every iteration is one full bounce.
void BM_ReferenceBounce(benchmark::State& state) {
  ModelState model = start_model();
  for (auto _ : state) {
    for (int step = 0; step < reference_bounce_steps; ++step)
      advance_ball(model);
  }
  benchmark::DoNotOptimize(model);
  state.SetItemsProcessed(state.iterations() * reference_bounce_steps);
}
BENCHMARK(BM_ReferenceBounce);

// The ideal ball's whole contact: the impact step, fifteen contact steps
// and the take-off, from the state just before the impact.
void BM_IdealContact(benchmark::State& state) {
  ModelState model = start_model();
  for (int step = 0; step < impact_step - 1; ++step) advance_ball(model);
  const ModelState before_impact = model;
  for (auto _ : state) {
    model = before_impact;
    for (int step = 0; step < 17; ++step) advance_ball(model);
    benchmark::DoNotOptimize(model);
  }
  if (model.ball_phase != flight_phase) state.SkipWithError("still in contact");
}
BENCHMARK(BM_IdealContact);

// The real ball's whole contact from the reference impact: the steps of
// its integration, for the reference ball's figures and for steel.
void BM_RealContact(benchmark::State& state) {
  const char* const materials[] = {"reference", "steel"};
  const RealBall ball = real_ball_of(
      *find_real_material(materials[state.range(0)]), reference_params);
  for (auto _ : state) {
    RealBounce bounce = real_bounce(ball, 1.0, -40.0, 1000.0 / 3.0);
    benchmark::DoNotOptimize(bounce);
  }
}
BENCHMARK(BM_RealContact)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();

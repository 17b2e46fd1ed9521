// Ten million steps of the reference ball: the state stays finite, the ball
// shuttles between the same two turning points with the same release
// velocities, and nothing grows but the simulated clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "model/ball_model.h"
#include "tests/robustness/model_checks.h"

namespace {

// The sanitizer build runs unoptimised and instrumented; a tenth of the
// steps keeps it within seconds and still covers hundreds of bounces.
#ifdef QUINDARVEX_SANITIZED
constexpr std::int64_t soak_steps = 1'000'000;
#else
constexpr std::int64_t soak_steps = 10'000'000;
#endif

constexpr std::int64_t steps_per_bounce = 2347;
// Release velocities repeat those of the first bounce (signs alternating)
// to this relative tolerance: a few float roundings per contact, which do
// not pile up because the reference bounce maps the velocities onto
// themselves after two contacts.
constexpr double release_tolerance = 1e-6;
// The turning points may move by this share of the distance between them.
constexpr double turning_point_tolerance = 1e-6;

TEST(Soak, ReferenceBallShuttlesUnchanged) {
  ModelState model = start_model();
  // The first round trip fixes the turning points and the release values.
  for (std::int64_t step = 0; step < steps_per_bounce; ++step)
    advance_ball(model);
  ASSERT_EQ(model.ball_phase, flight_phase);
  const BallParams first = model.current_params;  // released by contact 1
  const double far_point = model.phase_start_x;
  for (std::int64_t step = 0; step < steps_per_bounce; ++step)
    advance_ball(model);
  ASSERT_EQ(model.ball_phase, flight_phase);
  const double near_point = model.phase_start_x;
  ASSERT_LT(near_point, far_point);
  const double margin = turning_point_tolerance * (far_point - near_point);

  std::int64_t contacts = 2;
  std::int64_t contact_steps = 0;
  float flight_time_peak = 0;
  float last_take_off_clock = model.sim_clock;
  double worst_release = 0;
  for (std::int64_t step = 2 * steps_per_bounce; step < soak_steps; ++step) {
    const int phase = model.ball_phase;
    const float clock = model.sim_clock;
    advance_ball(model);
    const ModelState& m = model;
    ASSERT_TRUE(finite_state(m)) << "step " << step;
    ASSERT_GE(m.ball_x, near_point - margin) << "step " << step;
    ASSERT_LE(m.ball_x, far_point + margin) << "step " << step;
    if (phase == flight_phase && m.ball_phase == flight_phase) {
      ASSERT_GT(m.sim_clock, clock) << "a flight step moves the clock on";
      flight_time_peak = std::fmax(flight_time_peak, m.flight_time);
    } else if (phase == flight_phase) {
      // The impact is set back to the moment the ball met the floor.
      ASSERT_GE(m.sim_clock, clock - m.flight_dt) << "step " << step;
      ASSERT_LE(m.flight_time, m.flight_duration);
    } else if (m.ball_phase == contact_phase) {
      ++contact_steps;
      ASSERT_GE(m.sim_clock, clock);
      // The last contact step leaves the contact clock at 76 contact_dt.
      ASSERT_LE(m.contact_time, 76 * m.contact_dt * (1 + 1e-12));
    } else {
      ++contacts;
      ASSERT_EQ(contact_steps, 15) << "contact " << contacts;
      contact_steps = 0;
      // A bounce moves the clock on by its duration, give or take the
      // rounding of each flight step's addition to the float clock: half
      // an ulp of the clock per step, which grows with the clock.
      const double ulp =
          std::nextafter(m.sim_clock, 2 * m.sim_clock) - m.sim_clock;
      const double bounce = m.flight_duration + m.contact_duration;
      const double slack = 0.5 * ulp * static_cast<double>(steps_per_bounce);
      ASSERT_NEAR(m.sim_clock - last_take_off_clock, bounce, slack)
          << "contact " << contacts;
      last_take_off_clock = m.sim_clock;
      ASSERT_LE(m.contact_time, 5.0 * m.contact_duration * (1 + 1e-15));
      // Every second contact sends the ball the way the first one did.
      const double sign = contacts % 2 == 1 ? 1.0 : -1.0;
      const BallParams& p = m.current_params;
      const double gaps[] = {relative_gap(p.vxo, sign * first.vxo),
                             relative_gap(p.vyo, first.vyo),
                             relative_gap(p.vthetao, sign * first.vthetao)};
      for (double gap : gaps) {
        ASSERT_LE(gap, release_tolerance) << "contact " << contacts;
        worst_release = std::fmax(worst_release, gap);
      }
    }
  }
  EXPECT_GE(contacts, soak_steps / steps_per_bounce);
  // A flight never runs past the time the ball needs to come down again.
  EXPECT_LE(flight_time_peak, model.flight_duration + model.flight_dt);
  RecordProperty("worst_release_gap", gap_text(worst_release));
}

}  // namespace

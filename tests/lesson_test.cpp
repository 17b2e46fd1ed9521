// The lesson beside the animation: its readouts from the model's answers, the
// run's bounces, take-offs and frames, and the pace of the steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "draw/frame.h"
#include "draw/overlay.h"
#include "lesson/measures.h"
#include "lesson/pace.h"
#include "lesson/readouts.h"
#include "lesson/run.h"
#include "tests/model_fixture.h"

namespace {

// Steps of the reference ball at the start-up speed.
constexpr int impact_step = 2331;
constexpr int take_off_step = 2347;
constexpr int bounce_steps = 2347;
constexpr int contact_steps = 15;

using LessonTest = ModelFixture;

TEST_F(LessonTest, ReadoutsAtTheLaunchOfTheReferenceBall) {
  const Readouts r = read_launch(animation);
  EXPECT_EQ(r.vx, 1.0);
  EXPECT_EQ(r.vy, 40.0);
  EXPECT_EQ(r.omega, static_cast<double>(333.333344f));
  EXPECT_NEAR(r.r_omega, 2.5, 1e-6);
  EXPECT_EQ(r.height, 0.0);
  EXPECT_EQ(r.energy.horizontal, 0.5);
  EXPECT_NEAR(r.energy.spin, 1.25, 1e-6);
  EXPECT_EQ(r.energy.vertical, 800.0);
  EXPECT_EQ(r.energy.grip, 0.0);
  EXPECT_EQ(r.energy.squeeze, 0.0);
  EXPECT_NEAR(r.energy.total, 801.75, 1e-5);
  EXPECT_EQ(r.phase, flight_phase);
  EXPECT_EQ(r.sim_clock, 0.0);
  EXPECT_EQ(std::string(r.speed_label), "demo speed");
  EXPECT_EQ(std::string(r.keep_label), "demo keep original data");
}

// A flight step reads the moment whose pose it draws, the time at which it
// began; the clock is the model's after the step.
TEST_F(LessonTest, FlightReadoutsAreThoseOfTheDrawnPose) {
  LessonRun run(animation);
  for (int i = 0; i < 999; ++i) run.step();
  const double t = model.flight_time;
  run.step();
  const Readouts& r = run.readouts();
  const double g = model.current_params.gravity;
  EXPECT_EQ(r.vy, 40.0 - g * t);
  EXPECT_EQ(r.height, 40.0 * t - 0.5 * g * t * t);
  EXPECT_EQ(static_cast<float>(r.height), model.ball_y);
  EXPECT_EQ(r.vx, 1.0);
  EXPECT_EQ(r.omega, static_cast<double>(model.current_params.vthetao));
  EXPECT_EQ(r.sim_clock, static_cast<double>(model.sim_clock));
  // The height makes up for the vertical velocity lost.
  EXPECT_NEAR(r.energy.vertical, 800.0, 1e-9);
}

TEST_F(LessonTest, LabelsOfTheSpeedAndTheKeepMode) {
  choose_keep(animation, keep_modified_command);
  choose_speed(animation, 5);
  Readouts r = read_launch(animation);
  EXPECT_EQ(std::string(r.speed_label), "faster");
  EXPECT_EQ(r.flight_dt, static_cast<double>(0.0105f));
  EXPECT_EQ(std::string(r.keep_label), "demo keep modified data from now");
  choose_keep(animation, keep_original_command);
  r = read_launch(animation);
  EXPECT_EQ(std::string(r.speed_label), "faster");
  EXPECT_EQ(std::string(r.keep_label), "demo keep original data");
}

// The impact step still reads the flight, below the floor; over the contact
// steps horizontal velocity and spin trade through the grip of the floor;
// the take-off step reads the release values.
TEST_F(LessonTest, ContactTradesVelocityAgainstSpin) {
  LessonRun run(animation);
  for (int i = 0; i < impact_step - 1; ++i) run.step();
  const double t = model.flight_time;
  run.step();
  Readouts r = run.readouts();
  EXPECT_EQ(r.phase, contact_phase);
  EXPECT_EQ(r.vx, 1.0);
  EXPECT_EQ(r.vy, 40.0 - static_cast<double>(model.current_params.gravity) * t);
  EXPECT_LT(r.vy, -40.0);
  EXPECT_EQ(static_cast<float>(r.height), model.ball_y);
  EXPECT_LT(r.height, 0.0);
  EXPECT_EQ(r.energy.grip, 0.0);

  double most_grip = 0;
  double most_squeeze = 0;
  for (int i = 0; i < contact_steps; ++i) {
    run.step();
    r = run.readouts();
    ASSERT_EQ(r.phase, contact_phase);
    EXPECT_LE(r.height, 0.0);
    most_grip = std::max(most_grip, r.energy.grip);
    most_squeeze = std::max(most_squeeze, r.energy.squeeze);
    if (i == 0) {
      // One 150th of a period into the contact: nearly the impact values.
      EXPECT_NEAR(r.vx, 1.0, 0.01);
      EXPECT_NEAR(r.vy, -40.0 * std::cos(2 * M_PI / 150), 1e-4);
      EXPECT_NEAR(r.r_omega, 2.5, 0.01);
    }
  }
  // Near a quarter period the reference ball neither slides nor spins: the
  // grip holds nearly all of the energy along the floor, the squeeze nearly
  // all of the vertical one.
  EXPECT_GT(most_grip, 0.99 * 1.75);
  EXPECT_GT(most_squeeze, 0.99 * 800);
  // 71 150ths of a period: the velocities have nearly turned round.
  EXPECT_NEAR(r.vx, -1.0 * std::cos(2 * M_PI * 4 / 150), 1e-3);
  EXPECT_NEAR(r.r_omega, -2.5 * std::cos(2 * M_PI * 4 / 150), 1e-3);
  EXPECT_GT(r.vy, 39.0);

  run.step();  // the take-off step
  r = run.readouts();
  EXPECT_EQ(r.phase, flight_phase);
  EXPECT_EQ(r.vx, static_cast<double>(-1.00000012f));
  EXPECT_EQ(r.vy, 40.0);
  EXPECT_EQ(r.omega, static_cast<double>(-333.333313f));
  EXPECT_EQ(r.energy.grip, 0.0);
}

// Nothing is lost: the energy along the floor (horizontal, spin, grip) and
// the one across it (vertical, squeeze) each keep their launch value at
// every step, contacts included, for balls that shuttle, walk or fly high.
TEST(LessonEnergy, BothSharesKeepTheirValueAtEveryStep) {
  struct Case {
    const char* name;
    int param;  // -1: the reference ball
    int entry;
  };
  const Case cases[] = {{"reference", -1, 0},
                        {"half spin", 2, 1},
                        {"doubled radius", 4, 6},
                        {"tripled vyo", 1, 7},
                        {"tripled Y", 3, 7},
                        {"half mass", 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Animation animation;
    if (c.param >= 0) choose_param(animation, c.param, c.entry);
    choose_speed(animation, 7);  // bounces in fewer steps
    LessonRun run(animation);
    const Energies start = run.readouts().energy;
    int contact_seen = 0;
    for (int step = 1; step <= 2 * bounce_steps; ++step) {
      run.step();
      const Energies e = run.readouts().energy;
      if (animation.model.ball_phase == contact_phase) ++contact_seen;
      ASSERT_NEAR(e.along(), start.along(), 1e-5 * start.along())
          << "step " << step;
      ASSERT_NEAR(e.across(), start.across(), 1e-5 * start.across())
          << "step " << step;
      ASSERT_NEAR(e.total, start.total, 1e-5 * start.total) << "step " << step;
    }
    EXPECT_GE(contact_seen, 2 * (contact_steps + 1));
  }
}

// Bit for bit the same double, -0 and +0 told apart.
bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string all_digits(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The readouts that the model's answer `motion` gives with the parameters,
// the clock and the settings of `a`: the energies per unit mass as the
// panel describes them, I = 0.4 m R^2.
::testing::AssertionResult readouts_of(const Readouts& r,
                                       const BallMotion& motion,
                                       const Animation& a) {
  const ModelState& m = a.model;
  const double radius = m.current_params.radius;
  const double g = m.current_params.gravity;
  const double r_omega = radius * motion.omega;
  const double horizontal = 0.5 * motion.vx * motion.vx;
  const double spin = 0.5 * 0.4 * r_omega * r_omega;
  const double vertical = 0.5 * motion.vy * motion.vy + g * motion.height;
  const double grip = motion.in_contact
                          ? 0.5 * motion.shear_stiffness *
                                motion.shear_stretch * motion.shear_stretch
                          : 0.0;
  const double squeeze = motion.in_contact ? 0.5 * motion.normal_stiffness *
                                                 motion.normal_compression *
                                                 motion.normal_compression
                                           : 0.0;
  const struct {
    const char* name;
    double shown, expected;
  } figures[] = {
      {"vx", r.vx, motion.vx},
      {"vy", r.vy, motion.vy},
      {"omega", r.omega, motion.omega},
      {"R omega", r.r_omega, r_omega},
      {"height", r.height, motion.height},
      {"horizontal energy", r.energy.horizontal, horizontal},
      {"spin energy", r.energy.spin, spin},
      {"vertical energy", r.energy.vertical, vertical},
      {"grip energy", r.energy.grip, grip},
      {"squeeze energy", r.energy.squeeze, squeeze},
      {"total energy", r.energy.total,
       (horizontal + spin + grip) + (vertical + squeeze)},
      {"clock", r.sim_clock, m.sim_clock},
      {"flight_dt", r.flight_dt, m.flight_dt},
  };
  for (const auto& f : figures) {
    if (!same_bits(f.shown, f.expected)) {
      return ::testing::AssertionFailure()
             << f.name << " reads " << all_digits(f.shown)
             << ", the model's answer gives " << all_digits(f.expected);
    }
  }
  if (r.phase != m.ball_phase) {
    return ::testing::AssertionFailure() << "phase reads " << r.phase;
  }
  return ::testing::AssertionSuccess();
}

// Every readout comes from the model's own answer about the pose shown,
// with the parameters in force: at the launch and at every step of runs
// with several bounces, for the reference ball and for a change of each of
// the eight parameters, so that a figure worked out with a reference value
// instead of the one in force fails its row.
TEST(LessonReadouts, AreTheModelsAnswersAtEveryStep) {
  struct Case {
    const char* name;
    int param;  // -1: the reference ball
    int entry;
    int bounces;  // at least, in the run's 10,000 steps
  };
  const Case cases[] = {
      {"reference", -1, 0, 4},   {"vxo x3", 0, 7, 4}, {"vyo x0.5", 1, 1, 8},
      {"vthetao x0.5", 2, 1, 4}, {"Y x3", 3, 7, 4},   {"radius x3", 4, 7, 4},
      {"mass x0.5", 5, 1, 4},    {"nu x2", 6, 6, 4},  {"gravity x2", 7, 6, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Animation animation;
    if (c.param >= 0) choose_param(animation, c.param, c.entry);
    LessonRun run(animation);
    ASSERT_TRUE(
        readouts_of(run.readouts(), launch_motion(animation.model), animation))
        << "at the launch";
    int contact_steps_seen = 0;
    for (int step = 1; step <= 10000; ++step) {
      const ModelState before = animation.model;
      run.step();
      const BallMotion motion = step_motion(before, animation.model);
      if (motion.in_contact) ++contact_steps_seen;
      ASSERT_TRUE(readouts_of(run.readouts(), motion, animation))
          << "step " << step;
    }
    EXPECT_GE(run.bounces(), c.bounces);
    EXPECT_EQ(contact_steps_seen, contact_steps * run.bounces());
  }
}

TEST_F(LessonTest, BouncesAndTakeOffs) {
  LessonRun run(animation);
  ASSERT_EQ(run.take_offs().size(), 1u);
  EXPECT_EQ(run.take_offs()[0].bounce, 0);
  EXPECT_EQ(run.take_offs()[0].vx, 1.0);
  for (int step = 1; step <= 2 * bounce_steps; ++step) {
    run.step();
    const bool impact = step == impact_step || step == bounce_steps + impact_step;
    ASSERT_EQ(run.last_step_was_impact(), impact) << "step " << step;
  }
  EXPECT_EQ(run.steps(), 2u * bounce_steps);
  EXPECT_EQ(run.bounces(), 2);
  ASSERT_EQ(run.take_offs().size(), 3u);
  const TakeOff& first = run.take_offs()[1];
  EXPECT_EQ(first.bounce, 1);
  EXPECT_EQ(first.vx, static_cast<double>(-1.00000012f));
  EXPECT_EQ(first.r_omega, static_cast<double>(0.0075f) *
                               static_cast<double>(-333.333313f));
  EXPECT_EQ(first.sim_clock, static_cast<double>(8.15494347f));
  EXPECT_EQ(run.take_offs()[2].bounce, 2);
  EXPECT_GT(run.take_offs()[2].vx, 0.99);

  // A menu choice relaunches the ball: the count starts again.
  choose_param(animation, 2, 1);
  run.relaunched();
  EXPECT_EQ(run.bounces(), 0);
  EXPECT_EQ(run.take_offs().back().bounce, 0);
  EXPECT_NEAR(run.take_offs().back().r_omega, 1.25, 1e-6);
  EXPECT_EQ(run.steps(), 2u * bounce_steps);

  run.restart();
  EXPECT_EQ(run.steps(), 0u);
  EXPECT_EQ(animation.model.sim_clock, 0.0f);
  EXPECT_EQ(animation.model.current_params.vthetao, reference_params.vthetao);
  EXPECT_EQ(run.take_offs().size(), 1u);
}

// The measuring tools over two bounces: the stopwatch's clock is the
// model's with the contacts' time added, the last flight's apex the
// highest of its poses and its range the x of its impact step from its
// take-off's; a choice relaunches the flight under way and keeps the last.
TEST_F(LessonTest, MeasuresOfTheLastFlight) {
  LessonRun run(animation);
  EXPECT_EQ(run.measures().flights, 0);
  double highest = 0;
  double contacts = 0;
  double at_impact = 0;
  for (int step = 1; step <= 2 * bounce_steps; ++step) {
    const int phase = model.ball_phase;
    run.step();
    const FlightMeasures& f = run.measures();
    if (phase == contact_phase && model.ball_phase == flight_phase) {
      EXPECT_NEAR(
          f.time - at_impact,
          static_cast<double>(model.contact_duration) -
              (at_impact - static_cast<double>(model.sim_clock) - contacts),
          1e-15)
          << "step " << step;
      contacts += static_cast<double>(model.contact_duration);
    }
    const double in_contact =
        model.ball_phase == contact_phase
            ? std::min(model.contact_time,
                       static_cast<double>(model.contact_duration))
            : 0;
    ASSERT_EQ(f.time,
              static_cast<double>(model.sim_clock) + contacts + in_contact)
        << "step " << step;
    if (run.last_step_was_impact()) {
      at_impact = f.time;
      EXPECT_EQ(f.apex, highest) << "step " << step;
      EXPECT_EQ(f.last_impact_x, static_cast<double>(model.ball_x));
      EXPECT_EQ(f.range, std::fabs(f.last_impact_x - f.last_take_off_x));
      highest = 0;
    } else if (phase == flight_phase && model.ball_phase == flight_phase) {
      highest = std::max(highest, run.readouts().height);
    }
  }
  const FlightMeasures& f = run.measures();
  EXPECT_EQ(f.flights, 2);
  EXPECT_NEAR(f.apex, 40.0 * 40.0 / (2 * 9.81), 1e-4);
  EXPECT_EQ(f.last_take_off_x, static_cast<double>(8.15146828f));
  EXPECT_NEAR(f.range, 8.1515, 1e-4);

  choose_param(animation, 2, 1);
  run.relaunched();
  run.step();
  EXPECT_EQ(run.measures().flights, 2);
  EXPECT_EQ(run.measures().apex, f.apex);
  EXPECT_EQ(run.measures().take_off_x, 0.0);
}

// The picture's scales are the overlay's: 1 m along the floor is 25 px in a
// 750-pixel window and a height of 1 m a tenth of that, the launch point
// where the ruler starts, wherever the camera stands.
TEST(LessonMeasures, PictureScalesAreTheOverlays) {
  for (const OverlayView view :
       {OverlayView{750, 750, 0, 0}, OverlayView{500, 320, 1.3, 0.4}}) {
    const PlaneToWindow w(view);
    const PictureScale s =
        picture_scale(view.width, view.height, view.shift, view.rise);
    EXPECT_EQ(s.launch_x, w.x(launch_scene_x));
    EXPECT_EQ(s.floor_y, w.y(floor_scene_y));
    EXPECT_NEAR(s.launch_x + 8 * s.pixels_per_metre_x,
                w.x(launch_scene_x + 0.8), 1e-9);
    EXPECT_NEAR(s.floor_y + 20 * s.pixels_per_metre_y, w.y(floor_scene_y + 0.2),
                1e-9);
  }
  const PictureScale s = picture_scale(750, 750, 0, 0);
  EXPECT_NEAR(s.pixels_per_metre_x, 25, 0.5);
  EXPECT_NEAR(s.pixels_per_metre_y, s.pixels_per_metre_x / 10, 1e-9);
}

// At its default pace a frame takes the desktop's two steps: the run goes
// exactly as the desktop's frames take it, over a bounce and a menu choice.
TEST(LessonPace, TwoStepsPerFrameByDefault) {
  Animation desktop;
  Animation lesson;
  LessonRun run(lesson);
  Pacer pacer;
  for (int frame = 1; frame <= 1300; ++frame) {
    if (frame == 1200) {
      choose_param(desktop, 1, 5);
      choose_param(lesson, 1, 5);
      run.relaunched();
    }
    next_frame(desktop.model);
    ASSERT_EQ(pacer.run_frame(run, 1.0 / 60).steps, 2);
    const ModelState& m = lesson.model;
    const ModelState& d = desktop.model;
    ASSERT_EQ(m.sim_clock, d.sim_clock) << "frame " << frame;
    ASSERT_EQ(m.ball_x, d.ball_x) << "frame " << frame;
    ASSERT_EQ(m.ball_y, d.ball_y) << "frame " << frame;
    ASSERT_EQ(m.ball_angle, d.ball_angle) << "frame " << frame;
    ASSERT_EQ(m.current_params.vyo, d.current_params.vyo) << "frame " << frame;
  }
  EXPECT_EQ(run.steps(), 2600u);
}

TEST_F(LessonTest, PauseAtBounceStopsOnTheImpactStep) {
  // Odd and even starting points: the impact as the first or the second
  // step of a frame.
  for (int start : {impact_step - 1, impact_step - 2}) {
    SCOPED_TRACE("from step " + std::to_string(start));
    Animation a;
    LessonRun run(a);
    for (int i = 0; i < start; ++i) run.step();
    Pacer pacer;
    pacer.set_pause_at_bounce(true);
    Pacer::Outcome outcome{0, false};
    int frames = 0;
    while (!outcome.stopped_at_bounce && frames < 10) {
      outcome = pacer.run_frame(run, 1.0 / 60);
      ++frames;
    }
    EXPECT_TRUE(outcome.stopped_at_bounce);
    EXPECT_EQ(run.steps(), static_cast<std::uint64_t>(impact_step));
    EXPECT_EQ(a.model.ball_phase, contact_phase);
    // Going on from there does not stop again until the next impact.
    outcome = pacer.run_frame(run, 1.0 / 60);
    EXPECT_FALSE(outcome.stopped_at_bounce);
    EXPECT_EQ(outcome.steps, 2);
  }
}

// One step every twenty frames: each of the fifteen contact steps is shown
// on its own for twenty frames.
TEST_F(LessonTest, SlowMotionShowsEveryContactStep) {
  LessonRun run(animation);
  for (int i = 0; i < impact_step; ++i) run.step();
  Pacer pacer;
  pacer.set_rate(1, 20);
  int contact_frames = 0;
  std::vector<double> clocks;
  for (int frame = 0; frame < 20 * 17; ++frame) {
    const Pacer::Outcome outcome = pacer.run_frame(run, 1.0 / 60);
    ASSERT_EQ(outcome.steps, frame % 20 == 0 ? 1 : 0) << "frame " << frame;
    if (outcome.steps == 1 && animation.model.ball_phase == contact_phase) {
      clocks.push_back(animation.model.contact_time);
    }
    if (animation.model.ball_phase == contact_phase) ++contact_frames;
  }
  EXPECT_EQ(clocks.size(), static_cast<std::size_t>(contact_steps));
  EXPECT_EQ(run.steps(), static_cast<std::uint64_t>(impact_step + 17));
  EXPECT_EQ(contact_frames, 20 * contact_steps);
}

TEST(LessonPace, RatesInStepsPerFrames) {
  struct Case {
    int steps, frames;
    int expected_in_60_frames;
  };
  const Case cases[] = {{2, 1, 120}, {1, 1, 60}, {1, 2, 30},
                        {1, 5, 12},  {1, 20, 3}, {0, 0, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps) + "/" + std::to_string(c.frames));
    Animation a;
    LessonRun run(a);
    Pacer pacer;
    pacer.set_rate(c.steps, c.frames);
    for (int frame = 0; frame < 60; ++frame) pacer.run_frame(run, 0);
    EXPECT_EQ(run.steps(), static_cast<std::uint64_t>(c.expected_in_60_frames));
  }
}

// Real time: the simulated clock keeps time with the wall clock, a contact
// passes within one frame, and a long wait counts as a quarter second.
TEST(LessonPace, RealTimeKeepsTheClock) {
  Animation a;
  LessonRun run(a);
  Pacer pacer;
  pacer.set_real_time(true);
  for (int frame = 1; frame <= 60 * 20; ++frame) {
    pacer.run_frame(run, 1.0 / 60);
    ASSERT_EQ(a.model.ball_phase == contact_phase, false) << "frame " << frame;
    const double wall = frame / 60.0;
    ASSERT_NEAR(a.model.sim_clock, wall, 2 * 0.0035) << "frame " << frame;
  }
  EXPECT_EQ(run.bounces(), 2);

  Animation b;
  LessonRun waited(b);
  Pacer slow;
  slow.set_real_time(true);
  slow.run_frame(waited, 30.0);
  EXPECT_NEAR(b.model.sim_clock, Pacer::max_wall_seconds, 0.0035);
}

}  // namespace

// The bounce model: start-up state, the golden first and second bounce of
// the reference ball, relaunches, the release in closed form, and the motion
// at the pose each step shows.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "menus/menu_logic.h"
#include "model/ball_model.h"
#include "tests/model_fixture.h"

namespace {

// Steps of the reference ball at the start-up speed.
constexpr int last_flight_step = 2330;
constexpr int impact_step = 2331;
constexpr int take_off_step = 2347;
constexpr int bounce_steps = 2347;
constexpr int contact_steps = 15;

using ModelTest = ModelFixture;

TEST_F(ModelTest, StartUpState) {
  EXPECT_EQ(model.contact_stiffness, 745081012224.0f);
  const BallParams& p = model.current_params;
  EXPECT_EQ(p.vxo, 1.0f);
  EXPECT_EQ(p.vyo, 40.0f);
  EXPECT_EQ(p.vthetao, 333.333344f);
  EXPECT_EQ(p.Y, 2.06000003e12f);
  EXPECT_EQ(p.radius, 0.00749999983f);
  EXPECT_EQ(p.mass, 0.000138000003f);
  EXPECT_EQ(p.nu, 0.280000001f);
  EXPECT_EQ(p.gravity, 9.81000042f);
  EXPECT_EQ(model.flight_dt, 0.00350000011f);
  EXPECT_EQ(model.ball_phase, flight_phase);
  EXPECT_EQ(model.relaunch_pending, 0);
  for (float ratio : model.param_ratio) EXPECT_EQ(ratio, 1.0f);
}

TEST_F(ModelTest, StartModelForgetsEverything) {
  steps(2340);
  choose_param(animation, 1, 7);
  steps(10);
  model = start_model();
  EXPECT_EQ(model.sim_clock, 0.0f);
  EXPECT_EQ(model.ball_phase, flight_phase);
  EXPECT_EQ(model.current_params.vyo, 40.0f);
  EXPECT_EQ(model.param_ratio[1], 1.0f);
  EXPECT_EQ(model.contact_dt, 0.0);
  EXPECT_EQ(model.relaunch_pending, 0);
}

TEST_F(ModelTest, FirstStepDrawsTheLaunchPoint) {
  advance_ball(model);
  EXPECT_EQ(model.ball_x, 0.0f);
  EXPECT_EQ(model.ball_y, 0.0f);
  EXPECT_EQ(model.ball_angle, 0.0f);
  EXPECT_EQ(model.flight_time, 0.00350000011f);
  EXPECT_EQ(model.sim_clock, 0.00350000011f);
}

// A frame takes two steps: the intro shows after the first frame and the
// HUD after the second, whose clock lies above 0.01.
TEST_F(ModelTest, ClockAfterOneAndTwoFrames) {
  steps(2);
  EXPECT_EQ(model.sim_clock, 0.00700000022f);
  EXPECT_LE(static_cast<double>(model.sim_clock), 0.01);
  steps(2);
  EXPECT_EQ(model.sim_clock, 0.0140000004f);
  EXPECT_GT(static_cast<double>(model.sim_clock), 0.01);
}

TEST_F(ModelTest, FlightNeverChangesTheParameters) {
  for (int step = 1; step <= last_flight_step; ++step) {
    advance_ball(model);
    ASSERT_EQ(model.ball_phase, flight_phase) << "step " << step;
    ASSERT_GE(model.ball_y, 0.0f) << "step " << step;
  }
  const BallParams& p = model.current_params;
  EXPECT_EQ(p.vxo, reference_params.vxo);
  EXPECT_EQ(p.vyo, reference_params.vyo);
  EXPECT_EQ(p.vthetao, reference_params.vthetao);
  // The last flight pose, at 2329 flight_dt accumulated in float.
  EXPECT_EQ(model.ball_x, 8.15146828f);
  EXPECT_EQ(model.ball_y, 0.138953120f);
  EXPECT_EQ(model.ball_angle, 2717.15625f);
}

TEST_F(ModelTest, ImpactStepOfTheReferenceBall) {
  steps(impact_step);
  EXPECT_EQ(model.ball_phase, contact_phase);
  EXPECT_EQ(model.ball_y, -0.000987034175f);
  EXPECT_EQ(model.ball_x, 8.15146828f);
  EXPECT_EQ(model.ball_angle, 2717.15625f);
  EXPECT_EQ(model.flight_duration, 8.15494347f);
  EXPECT_EQ(model.flight_time, 8.15494347f);
  EXPECT_EQ(model.sim_clock, 8.15494347f);
  EXPECT_EQ(model.phase_start_x, 8.15146828f);
  EXPECT_EQ(model.current_params.vyo, -40.0f);
  EXPECT_EQ(model.current_params.vxo, 1.0f);
  EXPECT_EQ(model.current_params.vthetao, 333.333344f);

  EXPECT_EQ(model.moment_of_inertia, 3.10500003e-9f);
  EXPECT_EQ(model.effective_stiffness, 2.60778361e12f);
  EXPECT_EQ(model.stiffness_per_mass, 5.39913789e15f);
  EXPECT_EQ(model.tangential_omega_sq, 1.88969821e16f);
  EXPECT_EQ(model.spin_coupling, 1.79971252e18f);
  EXPECT_EQ(model.normal_omega, 137466288.0f);
  EXPECT_EQ(model.shear_amplitude, 2.54607873e-8f);
  EXPECT_EQ(model.drift_vx, -4.97882198e-8f);
  EXPECT_EQ(model.drift_vtheta, 1.4259228e-5f);
  EXPECT_EQ(model.contact_duration, 2.28535484e-8f);
  // contact_dt is a double; its figure is given to nine digits.
  EXPECT_EQ(static_cast<float>(model.contact_dt), 3.04713997e-10f);
  EXPECT_EQ(model.contact_time, model.contact_dt);
}

TEST_F(ModelTest, ContactHoldsTheBallStillToTheEye) {
  steps(impact_step);
  for (int step = impact_step + 1; step < take_off_step; ++step) {
    advance_ball(model);
    ASSERT_EQ(model.ball_phase, contact_phase) << "step " << step;
    EXPECT_LE(model.ball_y, 0.0f) << "step " << step;
    EXPECT_LT(std::fabs(model.ball_y), 2.91e-7f) << "step " << step;
    EXPECT_EQ(model.ball_x, 8.15146828f) << "step " << step;
    EXPECT_LT(std::fabs(model.ball_angle), 2.5e-6f) << "step " << step;
    EXPECT_EQ(model.sim_clock, 8.15494347f) << "step " << step;
  }
}

TEST_F(ModelTest, TakeOffStepOfTheReferenceBall) {
  steps(take_off_step);
  EXPECT_EQ(model.ball_phase, flight_phase);
  const BallParams& p = model.current_params;
  EXPECT_EQ(p.vxo, -1.00000012f);
  EXPECT_EQ(p.vyo, 40.0f);
  EXPECT_EQ(p.vthetao, -333.333313f);
  EXPECT_EQ(model.ball_vx, p.vxo);
  EXPECT_EQ(model.ball_vtheta, p.vthetao);
  EXPECT_EQ(static_cast<float>(model.contact_time), 1.14267742e-7f);
  EXPECT_EQ(model.contact_time,
            5.0 * static_cast<double>(model.contact_duration));
  EXPECT_EQ(model.ball_y, -2.75258765e-13f);
  EXPECT_EQ(model.sim_clock, 8.15494347f);
  EXPECT_EQ(model.flight_time, 0.0f);
  EXPECT_EQ(model.phase_start_x, 8.15146828f);
  // The first step of the next flight starts exactly on the floor.
  advance_ball(model);
  EXPECT_EQ(model.ball_y, 0.0f);
  EXPECT_EQ(model.ball_x, 8.15146828f);
  EXPECT_EQ(model.ball_angle, 0.0f);
}

TEST_F(ModelTest, SecondBounceShuttlesBack) {
  steps(take_off_step + last_flight_step);
  EXPECT_EQ(model.ball_phase, flight_phase);
  EXPECT_EQ(model.ball_x, -9.71730742e-07f);
  advance_ball(model);
  EXPECT_EQ(model.ball_phase, contact_phase);
  steps(contact_steps);
  EXPECT_EQ(model.ball_phase, contact_phase);
  advance_ball(model);  // step 2 * 2347
  EXPECT_EQ(model.ball_phase, flight_phase);
  EXPECT_EQ(model.current_params.vxo, 0.999999821f);
  EXPECT_EQ(model.current_params.vyo, 40.0f);
  EXPECT_EQ(model.current_params.vthetao, 333.333313f);
}

TEST_F(ModelTest, RestartFlightFromFlight) {
  steps(1000);
  const float clock = model.sim_clock;
  const ModelState before = model;
  restart_flight(model);
  EXPECT_EQ(model.sim_clock, clock);
  EXPECT_EQ(model.ball_x, before.ball_x);  // the pose waits for the step
  advance_ball(model);
  EXPECT_EQ(model.ball_phase, flight_phase);
  EXPECT_EQ(model.ball_x, 0.0f);
  EXPECT_EQ(model.ball_y, 0.0f);
  EXPECT_EQ(model.ball_angle, 0.0f);
  EXPECT_EQ(model.flight_time, model.flight_dt);
  EXPECT_EQ(model.sim_clock, clock + model.flight_dt);
  EXPECT_EQ(model.relaunch_pending, 0);
  // The relaunched flight is the start-up flight, measured from x = 0.
  advance_ball(model);
  EXPECT_EQ(model.ball_x, 0.00350000011f);
  EXPECT_EQ(model.ball_y, 0.139939919f);
}

TEST_F(ModelTest, RestartFlightFromContact) {
  steps(impact_step + 4);
  ASSERT_EQ(model.ball_phase, contact_phase);
  const ModelState before = model;
  restart_flight(model);
  advance_ball(model);
  EXPECT_EQ(model.ball_phase, flight_phase);
  EXPECT_EQ(model.ball_x, 0.0f);
  EXPECT_EQ(model.ball_y, 0.0f);
  EXPECT_EQ(model.ball_angle, 0.0f);
  EXPECT_EQ(model.phase_start_x, 0.0f);
  // Nothing was released: the contact constants and the parameters stay.
  EXPECT_EQ(model.normal_omega, before.normal_omega);
  EXPECT_EQ(model.drift_vx, before.drift_vx);
  EXPECT_EQ(model.contact_dt, before.contact_dt);
  EXPECT_EQ(model.current_params.vyo, -40.0f);
  EXPECT_EQ(model.sim_clock, before.sim_clock + model.flight_dt);
}

// The release in closed form: q = 3.5 for a solid sphere, so
//   vx' = (3 vx - 4 R w) / 7,   R w' = -(10 vx + 3 R w) / 7,
// vyo reversed and vx^2 + 0.4 R^2 w^2 kept.
struct Launch {
  const char* name;
  float vx;
  float vtheta;
  int param;  // a parameter submenu choice before the launch, or -1
  int value;
};

class ReleaseTest : public ModelTest,
                    public ::testing::WithParamInterface<Launch> {};

TEST_P(ReleaseTest, MatchesTheClosedForm) {
  const Launch& launch = GetParam();
  if (launch.param >= 0) choose_param(animation, launch.param, launch.value);
  model.current_params.vxo = launch.vx;
  model.current_params.vthetao = launch.vtheta;
  const double vyo = model.current_params.vyo;
  const double radius = model.current_params.radius;

  int contact_count = 0;
  while (model.ball_phase == flight_phase)
    advance_ball(model);  // to the impact
  while (model.ball_phase == contact_phase) {
    advance_ball(model);
    ++contact_count;
  }
  --contact_count;  // the last phase-2 step was the take-off step
  EXPECT_EQ(contact_count, contact_steps);

  const double vx = launch.vx;
  const double rw = radius * launch.vtheta;
  const double new_vx = model.current_params.vxo;
  const double new_rw = radius * model.current_params.vthetao;
  // Float rounding of the contact constants, relative to the larger of the
  // two velocities along the floor.
  const double scale = std::fmax(std::fabs(vx), std::fabs(rw));
  const double tolerance = 2e-6 * scale;
  EXPECT_NEAR(new_vx, (3 * vx - 4 * rw) / 7, tolerance);
  EXPECT_NEAR(new_rw, -(10 * vx + 3 * rw) / 7, tolerance);
  EXPECT_NEAR(model.current_params.vyo, vyo, 1e-6 * vyo);
  const double energy_before = vx * vx + 0.4 * rw * rw;
  const double energy_after = new_vx * new_vx + 0.4 * new_rw * new_rw;
  EXPECT_NEAR(energy_after, energy_before, 4e-6 * scale * scale);
}

INSTANTIATE_TEST_SUITE_P(
    Launches, ReleaseTest,
    ::testing::Values(Launch{"reference", 1.0f, 333.333344f, -1, 0},
                      Launch{"no_spin", 1.0f, 0.0f, -1, 0},
                      Launch{"spin_only", 0.0f, 200.0f, -1, 0},
                      Launch{"backspin", 2.5f, -150.0f, -1, 0},
                      Launch{"fast_slide", -7.0f, 40.0f, -1, 0},
                      Launch{"heavy", 1.0f, 333.333344f, 5, 7},
                      Launch{"small", 1.0f, 333.333344f, 4, 1},
                      Launch{"soft", 0.5f, 100.0f, 3, 1},
                      Launch{"incompressible", 1.0f, -50.0f, 6, 7},
                      Launch{"strong_gravity", 1.5f, 10.0f, 7, 7},
                      Launch{"high_launch", 1.0f, 333.333344f, 1, 7}),
    [](const ::testing::TestParamInfo<Launch>& info) {
      return info.param.name;
    });

TEST_F(ModelTest, NoSpinLeavesWithThreeSeventhsAndMinusTenSevenths) {
  model.current_params.vthetao = 0.0f;
  steps(take_off_step);
  ASSERT_EQ(model.ball_phase, flight_phase);
  const double radius = model.current_params.radius;
  EXPECT_NEAR(model.current_params.vxo, 3.0 / 7.0, 1e-6);
  EXPECT_NEAR(radius * model.current_params.vthetao, -10.0 / 7.0, 1e-6);
}

// Whatever the parameter choice and the speed, a contact shows fifteen
// steps between its impact step and its take-off step.
TEST_F(ModelTest, FifteenContactStepsForEveryChoiceAtEverySpeed) {
  for (int k = 0; k < param_count; ++k) {
    for (int value = 1; value <= menu_entry_count; ++value) {
      for (int speed = 1; speed <= menu_entry_count; ++speed) {
        model = start_model();
        choose_speed(animation, speed);
        choose_param(animation, k, value);
        int flight_steps = 0;
        while (model.ball_phase == flight_phase && flight_steps < 100000) {
          advance_ball(model);
          ++flight_steps;
        }
        int phase_two_steps = 0;
        while (model.ball_phase == contact_phase && phase_two_steps < 100) {
          advance_ball(model);
          ++phase_two_steps;
        }
        // Fifteen contact steps and the take-off step.
        ASSERT_EQ(phase_two_steps, contact_steps + 1)
            << param_menu_labels[k] << " " << scale_labels[value] << " at "
            << speed_labels[speed];
      }
    }
  }
}

TEST_F(ModelTest, ImpactChangesOnlyVyo) {
  steps(last_flight_step);
  const BallParams before = model.current_params;
  advance_ball(model);
  ASSERT_EQ(model.ball_phase, contact_phase);
  for (int k = 0; k < param_count; ++k) {
    if (k == 1) continue;
    EXPECT_EQ(param_field(model.current_params, k), param_field(before, k));
  }
  EXPECT_EQ(model.current_params.vyo, -before.vyo);
}

TEST_F(ModelTest, ReferenceBallRepeatsEveryBounce) {
  steps(bounce_steps * 2);
  const float x_after_two = model.phase_start_x;
  steps(bounce_steps * 2);
  EXPECT_EQ(model.ball_phase, flight_phase);
  EXPECT_EQ(model.flight_time, 0.0f);
  EXPECT_NEAR(model.phase_start_x, x_after_two, 1e-5);
  EXPECT_NEAR(model.current_params.vxo, 1.0, 1e-6);
  EXPECT_NEAR(model.current_params.vthetao, 333.333344, 1e-3);
}

// The motion at the pose a step shows, against the closed forms of the two
// phases worked out here from the parameters. In the contact, with k the
// contact stiffness, I = 0.4 m R^2, q = 1 + m R^2 / I and w^2 = q k / m for
// both oscillations, the lowest point's sliding velocity u = vx + R omega
// and the shear spring's stretch s start at u0 and 0:
//   s = (u0 / w) sin(w tau),  vx = vx0 - (k / m) (u0 / w^2) (1 - cos(w tau)),
//   R omega = R omega0 - (k R^2 / I) (u0 / w^2) (1 - cos(w tau)),
//   height = (vy0 / w) sin(w tau),  vy = vy0 cos(w tau).
enum class Shown { flight, impact, contact, take_off };

struct ShownStep {
  const char* name;
  int vthetao_entry;  // 0: the reference spin; 1: halved
  int step;
  Shown shown;
};

void PrintTo(const ShownStep& c, std::ostream* out) {
  *out << "step " << c.step << (c.vthetao_entry == 0 ? "" : ", half spin");
}

class StepMotionTest : public ModelTest,
                       public ::testing::WithParamInterface<ShownStep> {
 protected:
  // Steps up to the one before `step`, then that step: the motion it shows.
  BallMotion motion_of(int step) {
    steps(step - 1);
    before = model;
    advance_ball(model);
    return step_motion(before, model);
  }
  ModelState before;
};

void expect_no_springs(const BallMotion& motion) {
  EXPECT_FALSE(motion.in_contact);
  EXPECT_EQ(motion.shear_stretch, 0.0);
  EXPECT_EQ(motion.normal_compression, 0.0);
  EXPECT_EQ(motion.shear_stiffness, 0.0);
  EXPECT_EQ(motion.normal_stiffness, 0.0);
}

TEST_P(StepMotionTest, MatchesTheClosedForms) {
  const ShownStep& c = GetParam();
  if (c.vthetao_entry != 0) choose_param(animation, 2, c.vthetao_entry);
  const BallMotion motion = motion_of(c.step);
  const bool was_contact = before.ball_phase == contact_phase;
  const bool is_contact = model.ball_phase == contact_phase;
  const Shown shown = !was_contact
                          ? (is_contact ? Shown::impact : Shown::flight)
                          : (is_contact ? Shown::contact : Shown::take_off);
  ASSERT_EQ(shown, c.shown);

  const BallParams& p = before.current_params;
  const double vx0 = p.vxo;
  const double omega0 = p.vthetao;
  const double radius = p.radius;
  const double g = p.gravity;
  switch (shown) {
    case Shown::flight:
    case Shown::impact: {
      // The flight at the time the step began, as the pose is drawn.
      const double t = before.relaunch_pending == 1 ? 0.0 : before.flight_time;
      const double vyo = p.vyo;
      EXPECT_EQ(motion.vx, vx0);
      EXPECT_EQ(motion.vy, vyo - g * t);
      EXPECT_EQ(motion.omega, omega0);
      EXPECT_EQ(motion.height, vyo * t - 0.5 * g * t * t);
      EXPECT_EQ(static_cast<float>(motion.height), model.ball_y);
      if (shown == Shown::impact) {
        EXPECT_LT(motion.height, 0.0);
        EXPECT_LT(motion.vy, -vyo);
      } else {
        EXPECT_GE(motion.height, 0.0);
      }
      expect_no_springs(motion);
      break;
    }
    case Shown::contact: {
      const double tau = before.contact_time;
      const double mass = p.mass;
      const double k = before.contact_stiffness;
      const double inertia = 0.4 * mass * radius * radius;
      const double w =
          std::sqrt((1 + mass * radius * radius / inertia) * k / mass);
      const double vy0 = p.vyo;  // the impact's, stored by the impact step
      const double u0 = vx0 + radius * omega0;
      const double swing = (u0 / (w * w)) * (1 - std::cos(w * tau));
      const double velocity_tolerance = 1e-6 * std::fabs(u0);
      EXPECT_TRUE(motion.in_contact);
      EXPECT_NEAR(motion.vx, vx0 - (k / mass) * swing, velocity_tolerance);
      EXPECT_NEAR(radius * motion.omega,
                  radius * omega0 - (k * radius * radius / inertia) * swing,
                  velocity_tolerance);
      EXPECT_NEAR(motion.vy, vy0 * std::cos(w * tau), 1e-6 * std::fabs(vy0));
      const double depth = std::fabs(vy0 / w);
      EXPECT_NEAR(motion.height, (vy0 / w) * std::sin(w * tau), 1e-6 * depth);
      EXPECT_LT(motion.height, 0.0);
      EXPECT_EQ(motion.normal_compression, -motion.height);
      EXPECT_NEAR(motion.shear_stretch, (u0 / w) * std::sin(w * tau),
                  1e-6 * std::fabs(u0 / w));
      EXPECT_NEAR(motion.shear_stiffness, k / mass, 1e-6 * k / mass);
      EXPECT_NEAR(motion.normal_stiffness, w * w, 1e-6 * w * w);
      // The contact's own time lies within its half period.
      EXPECT_GT(tau, 0.0);
      EXPECT_LT(tau, static_cast<double>(before.contact_duration));
      break;
    }
    case Shown::take_off: {
      // The release is the next flight's launch, as stored.
      const BallParams& launch = model.current_params;
      EXPECT_EQ(motion.vx, static_cast<double>(launch.vxo));
      EXPECT_EQ(motion.vy, static_cast<double>(launch.vyo));
      EXPECT_EQ(motion.omega, static_cast<double>(launch.vthetao));
      EXPECT_EQ(motion.height, 0.0);
      expect_no_springs(motion);
      // At the end of the contact, a half period after the impact: the
      // vertical velocity turned round, the cosines above at -1.
      const double u0 = vx0 + radius * omega0;
      EXPECT_NEAR(motion.vx, vx0 - (4.0 / 7.0) * u0, 2e-6 * std::fabs(u0));
      EXPECT_NEAR(radius * motion.omega, radius * omega0 - (10.0 / 7.0) * u0,
                  2e-6 * std::fabs(u0));
      EXPECT_NEAR(motion.vy, -static_cast<double>(p.vyo),
                  1e-6 * std::fabs(p.vyo));
      // The step after it shows the same launch, now in flight.
      const ModelState take_off = model;
      advance_ball(model);
      const BallMotion next = step_motion(take_off, model);
      EXPECT_EQ(next.vx, motion.vx);
      EXPECT_EQ(next.vy, motion.vy);
      EXPECT_EQ(next.omega, motion.omega);
      EXPECT_EQ(next.height, motion.height);
      break;
    }
  }
}

// The reference ball and the one launched with half its spin, which lands
// at the same step: its flight, its impact, the first, the middle and the
// last of its contact steps, its take-off and its second impact.
std::vector<ShownStep> shown_steps() {
  std::vector<ShownStep> cases;
  const struct {
    const char* name;
    int entry;
  } runs[] = {{"reference", 0}, {"half_spin", 1}};
  const struct {
    const char* name;
    int step;
    Shown shown;
  } moments[] = {{"launch", 1, Shown::flight},
                 {"flight", 1000, Shown::flight},
                 {"last_flight", last_flight_step, Shown::flight},
                 {"impact", impact_step, Shown::impact},
                 {"first_contact", impact_step + 1, Shown::contact},
                 {"mid_contact", impact_step + 8, Shown::contact},
                 {"last_contact", take_off_step - 1, Shown::contact},
                 {"take_off", take_off_step, Shown::take_off},
                 {"second_flight", take_off_step + 1000, Shown::flight},
                 {"second_impact", bounce_steps + impact_step, Shown::impact}};
  for (const auto& run : runs) {
    for (const auto& moment : moments) {
      cases.push_back({moment.name, run.entry, moment.step, moment.shown});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, StepMotionTest,
                         ::testing::ValuesIn(shown_steps()),
                         [](const ::testing::TestParamInfo<ShownStep>& info) {
                           return std::string(info.param.vthetao_entry == 0
                                                  ? "reference_"
                                                  : "half_spin_") +
                                  info.param.name;
                         });

// Halfway through the contact the floor's grip has stopped the lowest
// point and holds the most: the step nearest a quarter period (36 150ths
// of a period in) is both where the sliding velocity is smallest and where
// the shear stretch is largest. Both springs are slack at either end.
TEST_F(ModelTest, MidContactStopsTheContactPoint) {
  for (int entry : {0, 1}) {
    SCOPED_TRACE(entry == 0 ? "reference" : "half spin");
    model = start_model();
    if (entry != 0) choose_param(animation, 2, entry);
    steps(impact_step - 1);
    ModelState before = model;
    advance_ball(model);
    ASSERT_EQ(model.ball_phase, contact_phase);
    expect_no_springs(step_motion(before, model));
    const double radius = model.current_params.radius;
    const double u0 =
        static_cast<double>(model.current_params.vxo) +
        radius * static_cast<double>(model.current_params.vthetao);

    // The contact's solution at its own time 0, the impact's moment.
    ModelState at_impact = model;
    at_impact.contact_time = 0;
    ModelState after_impact = at_impact;
    advance_ball(after_impact);
    const BallMotion start = step_motion(at_impact, after_impact);
    EXPECT_TRUE(start.in_contact);
    EXPECT_EQ(start.shear_stretch, 0.0);
    EXPECT_EQ(start.normal_compression, 0.0);
    EXPECT_NEAR(start.vx + radius * start.omega, u0, 1e-6 * u0);
    EXPECT_NEAR(start.vy, model.current_params.vyo, 1e-5);

    int stopped_step = 0, stretched_step = 0;
    double least_sliding = INFINITY, most_stretch = 0;
    for (int step = impact_step + 1; step < take_off_step; ++step) {
      before = model;
      advance_ball(model);
      const BallMotion motion = step_motion(before, model);
      ASSERT_TRUE(motion.in_contact);
      const double sliding = std::fabs(motion.vx + radius * motion.omega);
      if (sliding < least_sliding) {
        least_sliding = sliding;
        stopped_step = step;
      }
      if (std::fabs(motion.shear_stretch) > most_stretch) {
        most_stretch = std::fabs(motion.shear_stretch);
        stretched_step = step;
      }
    }
    EXPECT_EQ(stopped_step, impact_step + 8);
    EXPECT_EQ(stretched_step, impact_step + 8);
    // cos(2 pi 36 / 150) = 0.063, sin = 0.998.
    EXPECT_LT(least_sliding, 0.07 * u0);
    const double omega_t =
        std::sqrt(static_cast<double>(model.tangential_omega_sq));
    EXPECT_GT(most_stretch, 0.99 * u0 / omega_t);

    before = model;
    advance_ball(model);
    ASSERT_EQ(model.ball_phase, flight_phase);
    expect_no_springs(step_motion(before, model));
  }
}

TEST_F(ModelTest, LaunchMotionIsTheLaunchOnTheFloor) {
  choose_param(animation, 0, 7);
  const BallMotion motion = launch_motion(model);
  EXPECT_EQ(motion.vx, 3.0);
  EXPECT_EQ(motion.vy, 40.0);
  EXPECT_EQ(motion.omega, static_cast<double>(reference_params.vthetao));
  EXPECT_EQ(motion.height, 0.0);
  expect_no_springs(motion);
  // The first step after it shows the same.
  const ModelState before = model;
  advance_ball(model);
  const BallMotion first = step_motion(before, model);
  EXPECT_EQ(first.vx, motion.vx);
  EXPECT_EQ(first.vy, motion.vy);
  EXPECT_EQ(first.omega, motion.omega);
  EXPECT_EQ(first.height, motion.height);
}

}  // namespace

// The bounce model: start-up state, the golden first and second bounce of
// the reference ball, relaunches, and the release in closed form.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace

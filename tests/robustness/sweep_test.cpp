// Every parameter choice of the menus, in both keep modes and at every
// speed, followed by three bounces: the state stays finite, every contact
// has fifteen steps, and each contact gives back the vertical speed and the
// energy of sliding and spin that it took.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "menus/menu_logic.h"
#include "model/ball_model.h"
#include "tests/robustness/model_checks.h"

namespace {

constexpr int bounces_per_choice = 3;
constexpr int contact_steps_per_contact = 15;
// No bounce that the menus can set needs more flight steps than this: the
// longest flight (vyo tripled, gravity halved, slowest speed) takes about
// 28000.
constexpr int max_steps_per_bounce = 200000;
// The release goes through about five float roundings of the velocity
// scale (a, the shear amplitude, a drift velocity, the stored velocity and
// the impact velocity), each at most 2^-24 relative; the sum of squares
// doubles that. 2e-6 is some ten of them, still far below any real loss.
constexpr double vertical_tolerance = 1e-6;
constexpr double energy_tolerance = 2e-6;

struct Worst {
  double vertical = 0;
  double energy = 0;
};

double sliding_energy(double vx, double radius, double vtheta) {
  return vx * vx + 0.4 * radius * radius * vtheta * vtheta;
}

// Runs the model for three bounces after a menu choice; `what` names the
// choice in failure messages.
void run_bounces(ModelState& model, const std::string& what, Worst& worst) {
  int take_offs = 0;
  int contact_steps = 0;
  double launch_vyo = model.current_params.vyo;
  double impact_vyo = 0;
  double impact_energy = 0;
  for (int step = 0; take_offs < bounces_per_choice; ++step) {
    ASSERT_LT(step, bounces_per_choice * max_steps_per_bounce) << what;
    const int phase = model.ball_phase;
    const BallParams before = model.current_params;
    advance_ball(model);
    const ModelState& m = model;
    ASSERT_TRUE(finite_state(m)) << what << ", step " << step;
    if (phase == flight_phase && m.ball_phase == contact_phase) {
      ASSERT_LT(m.current_params.vyo, 0.0f) << what;
      impact_vyo = m.current_params.vyo;
      // The flight hands its velocity and spin to the contact unchanged.
      ASSERT_EQ(m.ball_vx, before.vxo) << what;
      ASSERT_EQ(m.ball_vtheta, before.vthetao) << what;
      impact_energy =
          sliding_energy(m.ball_vx, m.current_params.radius, m.ball_vtheta);
      contact_steps = 0;
    } else if (phase == contact_phase && m.ball_phase == contact_phase) {
      ++contact_steps;
    } else if (phase == contact_phase) {
      ++take_offs;
      ASSERT_EQ(contact_steps, contact_steps_per_contact) << what;
      const BallParams& p = m.current_params;
      ASSERT_GT(p.vyo, 0.0f) << what;
      const double vertical = std::fmax(relative_gap(p.vyo, -impact_vyo),
                                        relative_gap(p.vyo, launch_vyo));
      const double energy = relative_gap(
          sliding_energy(p.vxo, p.radius, p.vthetao), impact_energy);
      ASSERT_LE(vertical, vertical_tolerance)
          << what << ", bounce " << take_offs;
      ASSERT_LE(energy, energy_tolerance) << what << ", bounce " << take_offs;
      worst.vertical = std::fmax(worst.vertical, vertical);
      worst.energy = std::fmax(worst.energy, energy);
      launch_vyo = p.vyo;
    }
  }
}

std::string choice_name(int k, int value) {
  return std::string(param_menu_labels[k]) + " / " + scale_labels[value];
}

// keep mode, speed entry
class MenuSweep : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  Animation animation;
  ModelState& model = animation.model;
  void SetUp() override {
    animation = Animation{};
    const auto [keep, speed] = GetParam();
    choose_keep(animation,
                keep == 1 ? keep_modified_command : keep_original_command);
    choose_speed(animation, speed);
    ASSERT_EQ(animation.keep_mode, keep);
    ASSERT_EQ(model.flight_dt, speed_presets[speed]);
  }

  void choose_and_bounce(int k, int value, Worst& worst) {
    choose_param(animation, k, value);
    ASSERT_EQ(model.param_ratio[k], scale_factors[value]);
    run_bounces(model, choice_name(k, value), worst);
  }

  void TearDown() override {
    RecordProperty("worst_vertical_gap", gap_text(worst_.vertical));
    RecordProperty("worst_energy_gap", gap_text(worst_.energy));
  }

  Worst worst_;
};

TEST_P(MenuSweep, EveryEntryOfEveryParameter) {
  for (int k = 0; k < param_count; ++k) {
    for (int value = 1; value <= menu_entry_count; ++value) {
      choose_and_bounce(k, value, worst_);
      if (HasFatalFailure()) return;
      if (animation.keep_mode == 0) {
        // Only the chosen parameter differs from its reference value.
        for (int other = 0; other < param_count; ++other) {
          if (other == k || other <= 2) continue;  // the model writes 0..2
          ASSERT_EQ(param_field(model.current_params, other),
                    param_field(reference_params, other));
        }
      }
    }
  }
}

// In keep mode 1 the choices pile up: every parameter at every factor in
// turn, so that all eight are changed at once, from launch velocities that
// earlier contacts left (made non-negative by each choice).
class AccumulatedSweep : public MenuSweep {};

TEST_P(AccumulatedSweep, EveryParameterAtEveryFactor) {
  for (int value = 1; value <= menu_entry_count; ++value) {
    for (int k = 0; k < param_count; ++k) {
      choose_and_bounce(k, value, worst_);
      if (HasFatalFailure()) return;
      for (int earlier = 0; earlier <= k; ++earlier) {
        ASSERT_EQ(model.param_ratio[earlier], scale_factors[value]);
      }
    }
  }
}

std::string case_name(
    const ::testing::TestParamInfo<MenuSweep::ParamType>& info) {
  return "keep" + std::to_string(std::get<0>(info.param)) + "_speed" +
         std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(KeepModesAndSpeeds, MenuSweep,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Range(1, 8)),
                         case_name);
INSTANTIATE_TEST_SUITE_P(KeepModified, AccumulatedSweep,
                         ::testing::Combine(::testing::Values(1),
                                            ::testing::Range(1, 8)),
                         case_name);

}  // namespace

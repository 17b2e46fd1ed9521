// What each menu choice does to the model: parameter scaling, the keep
// modes, the speed presets and the two keep commands.
#include "menus/menu_logic.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/ball_model.h"
#include "tests/model_fixture.h"

namespace {

// The checks read `model` after choices made on `animation`, so they rely on `model` being the
// state inside that same `animation`.
class MenuTest : public ModelFixture {
 protected:
  // The ball relaunches from the floor at the next step, clock running on.
  void expect_relaunch() {
    EXPECT_EQ(model.ball_phase, flight_phase);
    // The next step clears this flag, so the helper has to run after the choice and before any
    // advance_ball or steps call.
    EXPECT_EQ(model.relaunch_pending, 1);
    EXPECT_EQ(model.flight_time, 0.0f);
    EXPECT_EQ(model.phase_start_x, 0.0f);
  }
  // Pass the index of the one parameter that was scaled. Passing -1 matches no index, so all the
  // fields and ratios are compared with the reference.
  void expect_reference_except(int changed) {
    for (int k = 0; k < param_count; ++k) {
      if (k == changed) continue;
      EXPECT_EQ(param_field(model.current_params, k),
                param_field(reference_params, k))
          << "field " << k;
      EXPECT_EQ(model.param_ratio[k], 1.0f) << "ratio " << k;
    }
  }
};

TEST(MenuTables, EntriesAndTheirValues) {
  struct Entry {
    const char* label;
    float factor;
    float speed;
    const char* speed_label;
  };
  // Menu values count from 1, so row 0 is a placeholder that keeps each row's index equal to its
  // menu value. One row serves two menus: value 5 means factor 1.25 in a parameter submenu and a
  // step of 0.0105 in the speed menu.
  const Entry entries[menu_entry_count + 1] = {
      {"", 0, 0, ""},
      {"decrease  50%", 0.5f, 0.00175f, "slower"},
      {"decrease  25%", 0.75f, 0.0028f, "slow"},
      {"decrease   5%", 0.949999988f, 0.0035f, "demo speed"},
      {"increase   5%", 1.04999995f, 0.00525f, "fast"},
      {"increase  25%", 1.25f, 0.0105f, "faster"},
      {"increase  100%", 2.0f, 0.0175f, "fastest"},
      {"increase  200%", 3.0f, 0.035f, "super fastest"},
  };
  for (int value = 1; value <= menu_entry_count; ++value) {
    EXPECT_STREQ(scale_labels[value], entries[value].label);
    EXPECT_EQ(scale_factors[value], entries[value].factor);
    EXPECT_STREQ(speed_labels[value], entries[value].speed_label);
    EXPECT_EQ(speed_presets[value], entries[value].speed);
  }
  const char* const submenus[param_count] = {
      "Change_Vxo",    "Change_Vyo",  "Change_Theta_o", "Change_Y",
      "Change_radius", "Change_mass", "Change_nu",      "Change_gravity"};
  for (int k = 0; k < param_count; ++k) {
    EXPECT_STREQ(param_menu_labels[k], submenus[k]);
  }
  EXPECT_STREQ(speed_menu_label, "Change_speed");
  EXPECT_STREQ(quit_label, "Quit");
  EXPECT_STREQ(keep_original_label, "demo keep original data");
  EXPECT_STREQ(keep_modified_label, "demo keep modified data from now");
}

// Every entry of every parameter submenu, in keep mode 0: only its own field
// and ratio change, from the reference value, and the ball relaunches.
TEST_F(MenuTest, EveryParameterEntryScalesItsOwnField) {
  for (int k = 0; k < param_count; ++k) {
    for (int value = 1; value <= menu_entry_count; ++value) {
      SCOPED_TRACE(std::string(param_menu_labels[k]) + " " +
                   scale_labels[value]);
      // Each case starts from a fresh model, so the scaling and the relaunch of the case before
      // cannot make this one pass.
      model = start_model();
      steps(3000);  // mid-way through the second flight
      choose_param(animation, k, value);
      const float reference = param_field(reference_params, k);
      const float factor = scale_factors[value];
      EXPECT_EQ(param_field(model.current_params, k), reference * factor);
      // The ratio is the chosen factor itself, the same number that scaled the reference value.
      EXPECT_EQ(model.param_ratio[k], factor);
      expect_reference_except(k);
      expect_relaunch();
    }
  }
}

// Doubling a float loses nothing, so 40 becomes exactly 80. For 5% the expected product is formed
// in double and rounded to float once; rounding an intermediate result as well could change the
// last bit.
TEST_F(MenuTest, DoublingIsExactAndFivePercentRoundsOnce) {
  choose_param(animation, 1, 6);
  EXPECT_EQ(model.current_params.vyo, 80.0f);
  choose_param(animation, 2, 6);
  EXPECT_EQ(model.current_params.vthetao, reference_params.vthetao * 2.0f);
  choose_param(animation, 5, 3);
  EXPECT_EQ(model.current_params.mass,
            static_cast<float>(0.000138000003 * 0.949999988079071));
}

TEST_F(MenuTest, KeepOriginalStartsEachChoiceFromTheReference) {
  choose_param(animation, 1, 5);
  EXPECT_EQ(model.current_params.vyo, 50.0f);
  EXPECT_EQ(model.param_ratio[1], 1.25f);
  expect_reference_except(1);
  // Ten steps use up the pending relaunch, so the second choice meets a ball already in flight.
  steps(10);
  choose_param(animation, 5, 1);
  // The mass choice first puts the reference back, so vyo drops from 50 to 40 and its ratio from
  // 1.25 to 1 before mass is halved.
  EXPECT_EQ(model.current_params.vyo, 40.0f);
  EXPECT_EQ(model.param_ratio[1], 1.0f);
  EXPECT_EQ(model.current_params.mass, reference_params.mass * 0.5f);
  EXPECT_EQ(model.param_ratio[5], 0.5f);
  expect_reference_except(5);
}

TEST_F(MenuTest, KeepModifiedAccumulatesChoices) {
  choose_keep(animation, keep_modified_command);
  EXPECT_EQ(animation.keep_mode, 1);
  choose_param(animation, 1, 5);
  steps(10);  // the relaunched ball is still in the air
  // Contact changes the velocities held in current_params, so the exact 50 expected for vyo below
  // holds only while the ball is still in its first flight.
  ASSERT_EQ(model.ball_phase, flight_phase);
  choose_param(animation, 5, 1);
  EXPECT_EQ(model.current_params.vyo, 50.0f);
  EXPECT_EQ(model.param_ratio[1], 1.25f);
  EXPECT_EQ(model.current_params.mass, reference_params.mass * 0.5f);
  EXPECT_EQ(model.param_ratio[5], 0.5f);
}

// A factor multiplies the reference value even when changes are kept. Choosing 0.75 twice
// therefore gives 0.75, not 0.5625.
TEST_F(MenuTest, SameEntryTwiceIsTheSameAsOnce) {
  for (int mode : {keep_original_command, keep_modified_command}) {
    choose_keep(animation, mode);
    choose_param(animation, 7, 2);
    const BallParams once = model.current_params;
    choose_param(animation, 7, 2);
    EXPECT_EQ(model.current_params.gravity, once.gravity);
    EXPECT_EQ(model.param_ratio[7], 0.75f);
  }
}

// With changes kept, the velocities that the bounce wrote into the parameters stay, and a choice
// only turns their sign: -1.00000012 becomes 1.00000012, not the reference 1.
TEST_F(MenuTest, KeepModifiedMakesTheModelsVelocitiesPositive) {
  choose_keep(animation, keep_modified_command);
  steps(2347 + 10);  // after the first take-off: vxo and vthetao negative
  ASSERT_LT(model.current_params.vxo, 0.0f);
  ASSERT_LT(model.current_params.vthetao, 0.0f);
  choose_param(animation, 6, 4);
  EXPECT_EQ(model.current_params.vxo, 1.00000012f);
  EXPECT_EQ(model.current_params.vthetao, 333.333313f);
  steps(2331);  // to the next impact: vyo holds the downward velocity
  ASSERT_EQ(model.ball_phase, contact_phase);
  ASSERT_LT(model.current_params.vyo, 0.0f);
  // A speed choice turns the sign in the same way, and the nu ratio of 1.05 chosen earlier
  // survives it.
  choose_speed(animation, 3);
  EXPECT_GT(model.current_params.vyo, 0.0f);
  EXPECT_EQ(model.param_ratio[6], 1.04999995f);
}

TEST_F(MenuTest, KeepModeOtherThanOneBehavesAsZero) {
  choose_param(animation, 1, 5);
  // Set directly, because choose_keep leaves only 0 or 1 here.
  animation.keep_mode = 2;
  choose_param(animation, 5, 1);
  EXPECT_EQ(model.current_params.vyo, 40.0f);
  EXPECT_EQ(model.param_ratio[1], 1.0f);
}

// The stiffness is Y / (3 (1 - nu^2)), worked out in double and then rounded to float. It is
// stored apart from Y and nu, so whatever changes or restores either one must derive it again, or
// the contact would run on a stale value.
TEST_F(MenuTest, YAndNuDeriveTheStiffnessAgain) {
  choose_param(animation, 3, 7);
  EXPECT_EQ(model.current_params.Y, reference_params.Y * 3.0f);
  EXPECT_EQ(model.param_ratio[3], 3.0f);
  const double nu = reference_params.nu;
  EXPECT_EQ(model.contact_stiffness,
            static_cast<float>(static_cast<double>(model.current_params.Y) /
                               (3.0 * (1.0 - nu * nu))));
  choose_param(animation, 6, 7);  // keep mode 0: Y back to its reference value
  const double nu3 = model.current_params.nu;
  EXPECT_EQ(model.contact_stiffness,
            static_cast<float>(static_cast<double>(reference_params.Y) /
                               (3.0 * (1.0 - nu3 * nu3))));
  choose_speed(animation, 3);  // back to the reference: the start-up stiffness
  EXPECT_EQ(model.contact_stiffness, 745081012224.0f);
}

TEST_F(MenuTest, SpeedChoice) {
  for (int value = 1; value <= menu_entry_count; ++value) {
    choose_speed(animation, value);
    EXPECT_EQ(model.flight_dt, speed_presets[value]) << speed_labels[value];
    expect_relaunch();
  }
  choose_speed(animation, 3);
  EXPECT_EQ(model.flight_dt, ModelState{}.flight_dt);
}

TEST_F(MenuTest, SpeedChoiceUndoesParametersOnlyInKeepModeZero) {
  choose_param(animation, 1, 5);
  choose_speed(animation, 4);
  EXPECT_EQ(model.flight_dt, 0.00525f);
  // In mode 0 the speed choice has put vyo back from 50 to 40.
  expect_reference_except(-1);

  choose_keep(animation, keep_modified_command);
  choose_param(animation, 1, 5);
  choose_speed(animation, 4);
  EXPECT_EQ(model.current_params.vyo, 50.0f);
  EXPECT_EQ(model.param_ratio[1], 1.25f);
}

// Values that no entry carries still relaunch the ball but change nothing.
TEST_F(MenuTest, ValuesOutsideTheEntriesChangeNothing) {
  // 0 and 8 lie just outside the valid entries 1 to 7.
  for (int value : {0, 8, -1, 1000}) {
    choose_speed(animation, value);
    EXPECT_EQ(model.flight_dt, 0.0035f);
    choose_param(animation, 4, value);
    expect_reference_except(-1);
    expect_relaunch();
    // This step clears the relaunch left by choose_param. The zero checked below then shows that
    // choose_keep, given an unknown value, asks for no relaunch of its own.
    advance_ball(model);
    choose_keep(animation, value);
    EXPECT_EQ(animation.keep_mode, 0);
    EXPECT_EQ(model.relaunch_pending, 0);
  }
}

TEST_F(MenuTest, KeepCommandsResetAndDifferOnlyInMode) {
  for (int command : {keep_original_command, keep_modified_command}) {
    // Assigning over the whole animation also resets the keep mode and the speed, so the second
    // command starts from the same state as the first.
    animation = Animation{};
    choose_speed(animation, 6);
    choose_keep(animation, keep_modified_command);
    choose_param(animation, 0, 1);
    choose_param(animation, 4, 7);
    steps(500);
    // Read before the command, since the clock must run on through the reset.
    const float clock = model.sim_clock;
    choose_keep(animation, command);
    EXPECT_EQ(animation.keep_mode, command == keep_modified_command ? 1 : 0);
    expect_reference_except(-1);
    expect_relaunch();
    EXPECT_EQ(model.flight_dt, speed_presets[6]);  // the speed stays
    EXPECT_EQ(model.sim_clock, clock);
    EXPECT_EQ(model.contact_stiffness, 745081012224.0f);
  }
}

// A relaunch after a choice: the next step draws the launch point, and the
// flight goes on from x = 0 with the new parameters.
TEST_F(MenuTest, ChoiceRelaunchesFromTheFloor) {
  // Step 2340 falls between the impact at 2331 and the take-off at 2347, so the choice has to end
  // a contact as well as move the ball.
  steps(2340);  // in contact
  const float clock = model.sim_clock;
  choose_param(animation, 0, 7);
  advance_ball(model);
  EXPECT_EQ(model.ball_x, 0.0f);
  EXPECT_EQ(model.ball_y, 0.0f);
  EXPECT_EQ(model.ball_angle, 0.0f);
  // The clock advances by a full flight step even though the ball is drawn at the launch point.
  EXPECT_EQ(model.sim_clock, clock + model.flight_dt);
  advance_ball(model);
  // A step draws the moment at which it began, so the second one shows the ball one flight step
  // after launch: 3 * 0.0035 = 0.0105.
  EXPECT_EQ(model.ball_x, 3.0f * model.flight_dt);
}

}  // namespace

/*
 * Applies a menu choice to the Animation it is given, and defines the factors, time steps and
 * labels behind the entries. A submenu choice first settles the parameters by the keep mode, then
 * changes one parameter or the flight step, and ends in relaunch(), which derives the stiffness
 * again and marks a new launch for the next advance_ball(). Nothing here steps the ball itself.
 */
#include "menus/menu_logic.h"

#include <cmath>

#include "model/ball_model.h"

// Element 0 is a filler, so an entry value from 1 to 7 serves directly as the index.
const float scale_factors[menu_entry_count + 1] = {0,     0.5f,  0.75f, 0.95f,
                                                   1.05f, 1.25f, 2.0f,  3.0f};

const float speed_presets[menu_entry_count + 1] = {
    0, 0.00175f, 0.0028f, 0.0035f, 0.00525f, 0.0105f, 0.0175f, 0.035f};

// Each text gives the factor's distance from 1: entry 1 has 0.5, a decrease of 50%, and entry 7
// has 3.0, an increase of 200%.
const char* const scale_labels[menu_entry_count + 1] = {"",
                                                        "decrease  50%",
                                                        "decrease  25%",
                                                        "decrease   5%",
                                                        "increase   5%",
                                                        "increase  25%",
                                                        "increase  100%",
                                                        "increase  200%"};

const char* const speed_labels[menu_entry_count + 1] = {
    "",     "slower", "slow",    "demo speed",
    "fast", "faster", "fastest", "super fastest"};

// One label for every parameter: a missing one fails to compile.
constexpr const char* param_menu_labels[param_count] = {
    "Change_Vxo",    "Change_Vyo",  "Change_Theta_o", "Change_Y",
    "Change_radius", "Change_mass", "Change_nu",      "Change_gravity"};
// Too few labels would leave the last elements null, so testing the last one is enough.
static_assert(param_menu_labels[param_count - 1] != nullptr,
              "one submenu label for every parameter");

const char* const speed_menu_label = "Change_speed";
const char* const quit_label = "Quit";
const char* const keep_original_label = "demo keep original data";
const char* const keep_modified_label = "demo keep modified data from now";

namespace {

bool is_entry(int value) { return value >= 1 && value <= menu_entry_count; }

// Leaves flight_dt alone, so a chosen speed outlasts a return to the reference values.
void reset_to_reference(ModelState& m) {
  m.current_params = reference_params;
  for (float& ratio : m.param_ratio) ratio = 1.0f;
}

// Every choice that changes the parameters ends here: Y and nu act on the
// motion through the stiffness, and the ball is relaunched from the floor.
void relaunch(ModelState& m) {
  derive_contact_stiffness(m);
  restart_flight(m);
}

}  // namespace

void apply_keep_mode(Animation& a) {
  if (a.keep_mode == 1) {
    // Bounces store their velocities in current_params, and between impact and take-off vyo is
    // negative: relaunched with it, the ball would head straight below the floor. vxo and vthetao
    // lose their signs too, so a ball moving left starts again to the right.
    for (int k = 0; k < param_count; ++k) {
      float& field = param_field(a.model.current_params, k);
      field = std::fabs(field);
    }
  } else {
    reset_to_reference(a.model);
  }
}

void scale_param(Animation& a, int k, int value) {
  if (!is_entry(value)) return;
  scale_param_by(a, k, scale_factors[value]);
}

// With the reference vyo of 40, a factor of 1.25 gives 50, however often it is chosen. The
// stiffness is not derived here, so after a change of Y or nu the caller must still relaunch.
void scale_param_by(Animation& a, int k, float factor) {
  // Always from the reference value, so factors never compound.
  param_field(a.model.current_params, k) =
      static_cast<float>(static_cast<double>(param_field(reference_params, k)) *
                         static_cast<double>(factor));
  a.model.param_ratio[k] = factor;
}

void choose_param(Animation& a, int k, int value) {
  apply_keep_mode(a);
  // An entry outside 1 to 7 scales nothing, yet the keep mode and the relaunch still take effect.
  scale_param(a, k, value);
  relaunch(a.model);
}

void choose_param_factor(Animation& a, int k, float factor) {
  apply_keep_mode(a);
  scale_param_by(a, k, factor);
  relaunch(a.model);
}

void choose_speed(Animation& a, int value) {
  apply_keep_mode(a);
  if (is_entry(value)) a.model.flight_dt = speed_presets[value];
  relaunch(a.model);
}

void choose_keep(Animation& a, int command) {
  if (command != keep_original_command && command != keep_modified_command) {
    return;
  }
  // Both commands start afresh from the reference state; they differ only in
  // how later choices combine.
  reset_to_reference(a.model);
  a.keep_mode = command == keep_modified_command ? 1 : 0;
  relaunch(a.model);
}

#include "menus/menu_logic.h"

#include <cmath>

#include "model/ball_model.h"

int keep_mode = 0;

const float scale_factors[menu_entry_count + 1] = {
    0, 0.5f, 0.75f, 0.95f, 1.05f, 1.25f, 2.0f, 3.0f};

const float speed_presets[menu_entry_count + 1] = {
    0, 0.00175f, 0.0028f, 0.0035f, 0.00525f, 0.0105f, 0.0175f, 0.035f};

const char* const scale_labels[menu_entry_count + 1] = {
    "",
    "decrease  50%",
    "decrease  25%",
    "decrease   5%",
    "increase   5%",
    "increase  25%",
    "increase  100%",
    "increase  200%"};

const char* const speed_labels[menu_entry_count + 1] = {
    "", "slower", "slow", "demo speed", "fast", "faster", "fastest",
    "super fastest"};

const char* const param_menu_labels[param_count] = {
    "Change_Vxo",    "Change_Vyo",  "Change_Theta_o", "Change_Y",
    "Change_radius", "Change_mass", "Change_nu",      "Change_gravity"};

void (*const param_menu_handlers[param_count])(int) = {
    on_vxo_menu,    on_vyo_menu,  on_vthetao_menu, on_y_menu,
    on_radius_menu, on_mass_menu, on_nu_menu,      on_gravity_menu};

const char* const speed_menu_label = "Change_speed";
const char* const quit_label = "Quit";
const char* const keep_original_label = "demo keep original data";
const char* const keep_modified_label = "demo keep modified data from now";

namespace {

bool is_entry(int value) { return value >= 1 && value <= menu_entry_count; }

void reset_to_reference() {
  model.current_params = reference_params;
  for (float& ratio : model.param_ratio) ratio = 1.0f;
}

// Every choice that changes the parameters ends here: Y and nu act on the
// motion through the stiffness, and the ball is relaunched from the floor.
void relaunch() {
  derive_contact_stiffness();
  restart_flight();
}

void choose_param(int k, int value) {
  apply_keep_mode();
  scale_param(k, value);
  relaunch();
}

}  // namespace

void start_menus() { keep_mode = 0; }

void apply_keep_mode() {
  if (keep_mode == 1) {
    for (int k = 0; k < param_count; ++k) {
      float& field = param_field(model.current_params, k);
      field = std::fabs(field);
    }
  } else {
    reset_to_reference();
  }
}

void scale_param(int k, int value) {
  if (!is_entry(value)) return;
  const float factor = scale_factors[value];
  // Always from the reference value, so factors never compound.
  param_field(model.current_params, k) = static_cast<float>(
      static_cast<double>(param_field(reference_params, k)) *
      static_cast<double>(factor));
  model.param_ratio[k] = factor;
}

void on_vxo_menu(int value) { choose_param(0, value); }
void on_vyo_menu(int value) { choose_param(1, value); }
void on_vthetao_menu(int value) { choose_param(2, value); }
void on_y_menu(int value) { choose_param(3, value); }
void on_radius_menu(int value) { choose_param(4, value); }
void on_mass_menu(int value) { choose_param(5, value); }
void on_nu_menu(int value) { choose_param(6, value); }
void on_gravity_menu(int value) { choose_param(7, value); }

void on_speed_menu(int value) {
  apply_keep_mode();
  if (is_entry(value)) model.flight_dt = speed_presets[value];
  relaunch();
}

void on_keep_command(int value) {
  if (value != keep_original_command && value != keep_modified_command) return;
  // Both commands start afresh from the reference state; they differ only in
  // how later choices combine.
  reset_to_reference();
  keep_mode = value == keep_modified_command ? 1 : 0;
  relaunch();
}

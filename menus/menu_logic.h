// What every menu choice does to the model, as plain functions of the state
// they change: the desktop menus, the web page and the trace tool all call
// these.
#pragma once

#include "model/ball_model.h"

constexpr int keep_original_command = 20;  // "demo keep original data"
constexpr int keep_modified_command = 30;  // "demo keep modified data from now"
constexpr int quit_command = 10;           // "Quit", handled by the front end

constexpr int menu_entry_count = 7;  // entry values 1 to 7

// Submenu entry value -> factor of the reference value, and -> flight_dt.
extern const float scale_factors[menu_entry_count + 1];
extern const float speed_presets[menu_entry_count + 1];

// The labels of the menu tree, indexed like the values above.
extern const char* const scale_labels[menu_entry_count + 1];
extern const char* const speed_labels[menu_entry_count + 1];
// Parameter submenus, in parameter order.
extern const char* const param_menu_labels[param_count];
extern const char* const speed_menu_label;
extern const char* const quit_label;
extern const char* const keep_original_label;
extern const char* const keep_modified_label;

// Everything a menu choice reads or writes: the model and the keep mode.
struct Animation {
  ModelState model = start_model();
  // 0: every submenu choice starts again from reference_params; 1: choices
  // accumulate. Only the two keep commands write it.
  int keep_mode = 0;
};

// Run first by every submenu choice: in keep mode 1 make every parameter
// non-negative, otherwise go back to the reference parameters and ratios.
void apply_keep_mode(Animation& a);

// Parameter k becomes its reference value times the entry's factor.
void scale_param(Animation& a, int k, int value);

// Parameter k becomes its reference value times `factor`, and its ratio
// the factor, as a submenu entry stores them.
void scale_param_by(Animation& a, int k, float factor);

// Entry `value` (1 to 7) of parameter k's submenu, then a fresh launch.
void choose_param(Animation& a, int k, int value);

// Parameter k set to its reference value times any factor, under the same
// rules as a submenu entry (the keep mode first, then a fresh launch).
void choose_param_factor(Animation& a, int k, float factor);

// Entry `value` (1 to 7) of the speed submenu, then a fresh launch.
void choose_speed(Animation& a, int value);

// Commands 20 and 30 of the top-level menu; any other value does nothing.
void choose_keep(Animation& a, int command);

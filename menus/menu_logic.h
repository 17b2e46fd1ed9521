// What every menu choice does to the model, as plain functions: the GLUT
// menu tree registers these very handlers, and the trace tool calls them.
#pragma once

#include "model/ball_model.h"

// 0: every submenu choice starts again from reference_params; 1: choices
// accumulate. Only the two keep commands write it.
extern int keep_mode;

constexpr int keep_original_command = 20;  // "demo keep original data"
constexpr int keep_modified_command = 30;  // "demo keep modified data from now"
constexpr int quit_command = 10;           // "Quit", handled by the window

constexpr int menu_entry_count = 7;  // entry values 1 to 7

// Submenu entry value -> factor of the reference value, and -> flight_dt.
extern const float scale_factors[menu_entry_count + 1];
extern const float speed_presets[menu_entry_count + 1];

// The labels of the menu tree, indexed like the values above.
extern const char* const scale_labels[menu_entry_count + 1];
extern const char* const speed_labels[menu_entry_count + 1];
// Parameter submenus, in parameter order, with their handlers.
extern const char* const param_menu_labels[param_count];
extern void (*const param_menu_handlers[param_count])(int);
extern const char* const speed_menu_label;
extern const char* const quit_label;
extern const char* const keep_original_label;
extern const char* const keep_modified_label;

// Start-up state of the menus: keep_mode 0.
void start_menus();

// Run first by every submenu handler: in keep mode 1 make every parameter
// non-negative, otherwise go back to the reference parameters and ratios.
void apply_keep_mode();

// Parameter k becomes its reference value times the entry's factor.
void scale_param(int k, int value);

// Submenu handlers; value is the entry value 1 to 7.
void on_vxo_menu(int value);
void on_vyo_menu(int value);
void on_vthetao_menu(int value);
void on_y_menu(int value);
void on_radius_menu(int value);
void on_mass_menu(int value);
void on_nu_menu(int value);
void on_gravity_menu(int value);
void on_speed_menu(int value);

// Commands 20 and 30 of the top-level menu; any other value does nothing.
void on_keep_command(int value);

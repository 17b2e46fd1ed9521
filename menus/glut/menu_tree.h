// The pop-up menu tree on the right mouse button. Its callbacks act on the
// desktop program's animation (menus/desktop_animation.h).
#pragma once

// Builds the speed submenu, the eight parameter submenus and the top-level
// menu, and attaches the top-level menu to the right button of the window.
void build_menus();

// The top-level commands: "Quit" ends the program, the keep commands set
// how later choices combine.
void on_main_menu(int value);

// The submenus' callbacks; value is the entry value 1 to 7.
void on_vxo_menu(int value);
void on_vyo_menu(int value);
void on_vthetao_menu(int value);
void on_y_menu(int value);
void on_radius_menu(int value);
void on_mass_menu(int value);
void on_nu_menu(int value);
void on_gravity_menu(int value);
void on_speed_menu(int value);

// The pop-up menu tree on the right mouse button. Its callbacks act on the
// animation that build_menus() is handed.
#pragma once

#include "menus/menu_logic.h"

// Builds the speed submenu, the eight parameter submenus and the top-level
// menu, and attaches the top-level menu to the right button of the window.
// From then on the callbacks act on `animation`, which outlives the menus.
void build_menus(Animation& animation);

// The GLUT identifier that build_menus() gave menu `menu` (numbered as in
// menus/menu_table.h).
int menu_id(int menu);

// The top-level commands: "Quit" ends the program, the keep commands set
// how later choices combine.
void on_main_menu(int value);

// The eight parameter submenus' one callback: GLUT makes the submenu chosen
// from the current menu (glutGetMenu()), which tells the parameter; value
// is the entry value 1 to 7.
void on_param_menu(int value);

// The speed submenu's callback; value is the entry value 1 to 7.
void on_speed_menu(int value);

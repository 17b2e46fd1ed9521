// The pop-up menu tree on the right mouse button.
#pragma once

// Builds the speed submenu, the eight parameter submenus and the top-level
// menu, and attaches the top-level menu to the right button of the window.
void build_menus();

// The top-level commands: "Quit" ends the program, the keep commands set
// how later choices combine.
void on_main_menu(int value);

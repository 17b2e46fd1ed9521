// The pop-up menu tree as data: which menus there are, their entries in
// order, and what choosing an entry does. The desktop builds its GLUT menus
// from these tables and the web page its HTML menus, so both show the same
// tree with the same labels. No display: the GLUT menus (menus/glut) and the
// web page both build on this table.
#pragma once

#include <vector>

#include "menus/menu_logic.h"

// The menus, numbered in the order in which they are built: the speed
// submenu, the eight parameter submenus in parameter order, then the
// top-level menu, which holds the other nine as submenus.
constexpr int speed_menu = 0;
constexpr int first_param_menu = 1;  // parameter k is menu first_param_menu + k
constexpr int top_menu = first_param_menu + param_count;
constexpr int menu_count = top_menu + 1;

constexpr int no_submenu = -1;

struct MenuItem {
  const char* label;
  int value;    // handed to the menu's handler; 0 for a submenu
  int submenu;  // the menu this item opens, or no_submenu for a choice
};

// The items of `menu`, top to bottom.
std::vector<MenuItem> menu_items(int menu);

// What the front end does after a choice.
enum class MenuOutcome { relaunched, quit, nothing };

// Applies entry `value` of `menu` to the animation, as that menu's handler
// does: a parameter or speed entry, a keep command or "Quit", which changes
// nothing and asks the front end to end the program.
MenuOutcome choose_menu_item(Animation& a, int menu, int value);

/*
 * Builds the pop-up menus with GLUT and handles the top-level commands. GLUT adds entries to the
 * current menu, the one created last, so each menu is filled before the next is created.
 */
#include "menus/menu_tree.h"

#include <GL/glut.h>

#include <cstdlib>

#include "menus/menu_logic.h"

void on_main_menu(int value) {
  // std::exit() does not return, so the quit command never reaches the keep handler.
  if (value == quit_command) std::exit(0);
  on_keep_command(value);
}

void build_menus() {
  // Submenus first: the top-level menu needs their identifiers.
  const int speed_menu = glutCreateMenu(on_speed_menu);
  for (int value = 1; value <= menu_entry_count; ++value) {
    glutAddMenuEntry(speed_labels[value], value);
  }
  int param_menus[param_count];
  for (int k = 0; k < param_count; ++k) {
    param_menus[k] = glutCreateMenu(param_menu_handlers[k]);
    for (int value = 1; value <= menu_entry_count; ++value) {
      glutAddMenuEntry(scale_labels[value], value);
    }
  }
  glutCreateMenu(on_main_menu);
  glutAddMenuEntry(quit_label, quit_command);
  glutAddMenuEntry(keep_original_label, keep_original_command);
  glutAddMenuEntry(keep_modified_label, keep_modified_command);
  glutAddSubMenu(speed_menu_label, speed_menu);
  for (int k = 0; k < param_count; ++k) {
    glutAddSubMenu(param_menu_labels[k], param_menus[k]);
  }
  // Attaches the current menu, so this must run while the top-level menu is still the last one
  // created.
  glutAttachMenu(GLUT_RIGHT_BUTTON);
}

#include "menus/glut/menu_tree.h"

#include <GL/glut.h>

#include <cstdlib>

#include "app/glut/frame.h"
#include "menus/menu_logic.h"

void on_main_menu(int value) {
  if (value == quit_command) std::exit(0);
  choose_keep(animation, value);
}

void on_vxo_menu(int value) { choose_param(animation, 0, value); }
void on_vyo_menu(int value) { choose_param(animation, 1, value); }
void on_vthetao_menu(int value) { choose_param(animation, 2, value); }
void on_y_menu(int value) { choose_param(animation, 3, value); }
void on_radius_menu(int value) { choose_param(animation, 4, value); }
void on_mass_menu(int value) { choose_param(animation, 5, value); }
void on_nu_menu(int value) { choose_param(animation, 6, value); }
void on_gravity_menu(int value) { choose_param(animation, 7, value); }
void on_speed_menu(int value) { choose_speed(animation, value); }

void build_menus() {
  void (*const param_menu_handlers[param_count])(int) = {
      on_vxo_menu,    on_vyo_menu,  on_vthetao_menu, on_y_menu,
      on_radius_menu, on_mass_menu, on_nu_menu,      on_gravity_menu};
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
  glutAttachMenu(GLUT_RIGHT_BUTTON);
}

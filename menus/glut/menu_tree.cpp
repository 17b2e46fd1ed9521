/*
 * Builds the GLUT menus from the menu table and passes each chosen value on to the shared
 * animation. build_menus() registers one handler for each menu, and GLUT later calls that handler
 * with the value of the entry picked.
 */
#include "menus/glut/menu_tree.h"

#include <GL/glut.h>

#include <cstdlib>

#include "menus/desktop_animation.h"
#include "menus/menu_logic.h"
#include "menus/menu_table.h"

void on_main_menu(int value) {
  if (choose_menu_item(animation, top_menu, value) == MenuOutcome::quit) {
    // GLUT's main loop does not return in the classic library, so quitting ends the process from
    // here.
    std::exit(0);
  }
}

// GLUT passes only the entry's value, so each parameter has its own handler, which supplies the
// parameter's index.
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
  // Each menu's handler, in the order of the menu numbers.
  void (*const handlers[menu_count])(int) = {
      on_speed_menu,  on_vxo_menu,  on_vyo_menu, on_vthetao_menu, on_y_menu,
      on_radius_menu, on_mass_menu, on_nu_menu,  on_gravity_menu, on_main_menu};
  // The submenus come first, since the top-level menu needs their
  // identifiers; the menu created last is the one attached.
  int ids[menu_count];
  for (int menu = 0; menu < menu_count; ++menu) {
    ids[menu] = glutCreateMenu(handlers[menu]);
    for (const MenuItem& item : menu_items(menu)) {
      if (item.submenu == no_submenu) {
        glutAddMenuEntry(item.label, item.value);
      } else {
        // ids is filled as the loop runs, so a submenu needs a lower number than the menu that
        // holds it.
        glutAddSubMenu(item.label, ids[item.submenu]);
      }
    }
  }
  glutAttachMenu(GLUT_RIGHT_BUTTON);
}

#include "menus/glut/menu_tree.h"

#include <GL/glut.h>

#include <cstdlib>

#include "menus/menu_table.h"

namespace {

// What the callbacks act on, and the GLUT identifier of each menu.
Animation* menu_animation = nullptr;
int menu_ids[menu_count];

}  // namespace

int menu_id(int menu) { return menu_ids[menu]; }

void on_main_menu(int value) {
  if (choose_menu_item(*menu_animation, top_menu, value) == MenuOutcome::quit) {
    std::exit(0);
  }
}

void on_param_menu(int value) {
  const int current = glutGetMenu();
  for (int k = 0; k < param_count; ++k) {
    if (menu_ids[first_param_menu + k] == current) {
      choose_param(*menu_animation, k, value);
    }
  }
}

void on_speed_menu(int value) { choose_speed(*menu_animation, value); }

void build_menus(Animation& animation) {
  menu_animation = &animation;
  // The submenus come first, since the top-level menu needs their
  // identifiers; the menu created last is the one attached.
  for (int menu = 0; menu < menu_count; ++menu) {
    void (*const handler)(int) = menu == speed_menu ? on_speed_menu
                                 : menu == top_menu ? on_main_menu
                                                    : on_param_menu;
    menu_ids[menu] = glutCreateMenu(handler);
    for (const MenuItem& item : menu_items(menu)) {
      if (item.submenu == no_submenu) {
        glutAddMenuEntry(item.label, item.value);
      } else {
        glutAddSubMenu(item.label, menu_ids[item.submenu]);
      }
    }
  }
  glutAttachMenu(GLUT_RIGHT_BUTTON);
}

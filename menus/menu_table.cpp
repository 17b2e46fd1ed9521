/*
 * Describes the menu tree as lists of items and routes a chosen item back to the functions that
 * change the animation. The item's value and its menu's number together identify a choice, so a
 * front end passes both back unchanged.
 */
#include "menus/menu_table.h"

std::vector<MenuItem> menu_items(int menu) {
  std::vector<MenuItem> items;
  if (menu == speed_menu) {
    for (int value = 1; value <= menu_entry_count; ++value) {
      items.push_back({speed_labels[value], value, no_submenu});
    }
  } else if (menu >= first_param_menu && menu < top_menu) {
    for (int value = 1; value <= menu_entry_count; ++value) {
      items.push_back({scale_labels[value], value, no_submenu});
    }
  } else if (menu == top_menu) {
    items.push_back({quit_label, quit_command, no_submenu});
    items.push_back({keep_original_label, keep_original_command, no_submenu});
    items.push_back({keep_modified_label, keep_modified_command, no_submenu});
    items.push_back({speed_menu_label, 0, speed_menu});
    for (int k = 0; k < param_count; ++k) {
      // Parameters 0 to 7 open menus 1 to 8; choose_menu_item() subtracts the same offset to
      // recover k.
      items.push_back({param_menu_labels[k], 0, first_param_menu + k});
    }
  }
  return items;
}

MenuOutcome choose_menu_item(Animation& a, int menu, int value) {
  if (menu == speed_menu) {
    choose_speed(a, value);
    return MenuOutcome::relaunched;
  }
  if (menu >= first_param_menu && menu < top_menu) {
    choose_param(a, menu - first_param_menu, value);
    return MenuOutcome::relaunched;
  }
  if (menu == top_menu) {
    if (value == quit_command) return MenuOutcome::quit;
    if (value == keep_original_command || value == keep_modified_command) {
      choose_keep(a, value);
      return MenuOutcome::relaunched;
    }
  }
  // An unknown menu ends here, as does a top-level value such as the 0 of a submenu item, with the
  // animation untouched.
  return MenuOutcome::nothing;
}

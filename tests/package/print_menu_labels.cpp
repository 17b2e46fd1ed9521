// Every label of the menu tree, one a line, for the documentation checks.
#include <cstdio>

#include "menus/menu_logic.h"

int main() {
  std::puts(quit_label);
  std::puts(keep_original_label);
  std::puts(keep_modified_label);
  std::puts(speed_menu_label);
  for (const char* label : param_menu_labels) std::puts(label);
  for (int value = 1; value <= menu_entry_count; ++value) {
    std::puts(speed_labels[value]);
    std::puts(scale_labels[value]);
  }
  return 0;
}

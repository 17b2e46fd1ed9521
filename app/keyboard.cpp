/*
 * Flips the caller's toggle for any key but Escape: 1 gives stop.
 */
#include "app/keyboard.h"

KeyAction press_key(int& idle_toggle, unsigned char key) {
  if (key == escape_key) return KeyAction::quit;
  idle_toggle = idle_toggle == 0 ? 1 : 0;
  return idle_toggle != 0 ? KeyAction::run : KeyAction::stop;
}

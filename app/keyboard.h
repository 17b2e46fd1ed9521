// The keyboard's rule, without any window: Escape ends the program, any
// other key flips the idle toggle, whose new value says whether the
// animation runs. Shared by both front ends: the desktop window's keyboard
// callback and the web page's key handler both go through press_key.
#pragma once

constexpr unsigned char escape_key = 27;
constexpr unsigned char return_key = 13;  // the page's tap presses it

// 1 at start-up although the animation is stopped, so that the first key
// press leaves it stopped and the second starts it.
constexpr int start_idle_toggle = 1;

enum class KeyAction { quit, run, stop };

// Escape: quit, the toggle unchanged. Any other key: the toggle flips
// between 1 and 0 (anything but 0 counts as 1), and the animation runs
// when it is now 1.
KeyAction press_key(int& idle_toggle, unsigned char key);

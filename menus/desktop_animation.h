// The desktop program's model and keep mode: one Animation, shared by name
// by the window's frame cycle and its GLUT menu callbacks, which GLUT calls
// with nothing but an entry value. No display: the window and the menu tree
// above it both include this, neither includes the other.
#pragma once

#include "menus/menu_logic.h"

extern Animation animation;

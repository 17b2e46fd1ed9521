/*
 * The single definition behind the extern declaration, alive for the whole program.
 */
#include "menus/desktop_animation.h"

Animation animation;

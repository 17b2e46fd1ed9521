// The window's state and callbacks: camera, frame cycle and keyboard.
#pragma once

#include "menus/menu_logic.h"

// The desktop program's one model and keep mode: stepped by the frame, and
// handed at start-up to the menu tree, whose callbacks GLUT calls with
// nothing but an entry value.
extern Animation animation;

// 1 at start-up although no idle callback is installed, so the animation
// starts at the second key press.
extern int idle_toggle;

// One-time OpenGL state: depth test, lighting, light 0 and the blend function.
void init_scene();

// Viewport over the whole window; perspective and look-at on the projection.
void on_reshape(int width, int height);

// One frame: the floor, two translucent ball passes of one model step each,
// the error line, then the intro screen or the HUD.
void on_display();

// Escape quits; any other key starts or stops the animation.
void on_keyboard(unsigned char key, int x, int y);

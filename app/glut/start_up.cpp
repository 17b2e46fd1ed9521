#include "app/glut/start_up.h"

#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/glut/frame.h"
#include "app/leak_check.h"
#include "draw/frame.h"
#include "menus/glut/menu_tree.h"

void start_up(int* argc, char** argv) {
  // A size that no window can have ends the program here, with one line,
  // before GLUT asks the X server for the window.
  const std::string refusal = command_line_refusal(*argc, argv);
  if (!refusal.empty()) {
    std::fputs(refusal.c_str(), stderr);
    std::exit(EXIT_FAILURE);
  }
  // glutInit takes its options out of argv, so ask first. A -geometry
  // without a size would leave GLUT with a size of 0 by 0.
  const bool sized_by_user = command_line_gives_window_size(*argc, argv);
  glutInitWindowSize(desktop_window_size, desktop_window_size);
  glutInitWindowPosition(0, 0);
  glutInit(argc, argv);
  if (!sized_by_user) {
    glutInitWindowSize(desktop_window_size, desktop_window_size);
  }
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("QUINDARVEX TUTORIAL V1.01");
  glutDisplayFunc(on_display);
  glutKeyboardFunc(on_keyboard);
  glutReshapeFunc(on_reshape);
  animation = Animation{};  // derives the contact stiffness from Y and nu
  init_scene();
  build_menus(animation);
  keep_loaded_libraries();  // the sanitizer build only
}

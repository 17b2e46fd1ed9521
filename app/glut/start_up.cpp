#include "app/glut/start_up.h"

#include <GL/glut.h>

#include "app/glut/frame.h"
#include "menus/glut/menu_tree.h"

namespace {
constexpr int window_size = 750;  // pixels, square
}  // namespace

void start_up(int* argc, char** argv) {
  glutInitWindowSize(window_size, window_size);
  glutInitWindowPosition(0, 0);
  glutInit(argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("QUINDARVEX TUTORIAL V1.01");
  glutDisplayFunc(on_display);
  glutKeyboardFunc(on_keyboard);
  glutReshapeFunc(on_reshape);
  animation = Animation{};  // derives the contact stiffness from Y and nu
  init_scene();
  build_menus();
}

/*
 * Sets up the window, callbacks, model and menus, then enters GLUT's event loop.
 */
#include <GL/glut.h>

#include "app/frame.h"
#include "menus/menu_tree.h"
#include "model/ball_model.h"

int main(int argc, char** argv) {
  // Set before glutInit, so that a -geometry option can override them.
  glutInitWindowSize(750, 750);
  glutInitWindowPosition(0, 0);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("QUINDARVEX TUTORIAL V1.01");
  glutDisplayFunc(on_display);
  glutKeyboardFunc(on_keyboard);
  glutReshapeFunc(on_reshape);
  start_model();  // derives the contact stiffness from Y and nu
  init_scene();
  build_menus();
  glutMainLoop();
  return 0;
}

/*
 * Leaves all set-up to start_up, then enters GLUT's event loop.
 */
#include <GL/glut.h>

#include "app/glut/start_up.h"

int main(int argc, char** argv) {
  start_up(&argc, argv);
  glutMainLoop();
  return 0;
}

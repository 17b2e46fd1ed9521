// The least a GLUT program can do: open the same window and clear it. The
// start-up benchmark compares the real program's start-up with this one's.
#include <GL/glut.h>

namespace {

void on_display() {
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glutSwapBuffers();
}

}  // namespace

int main(int argc, char** argv) {
  glutInitWindowSize(750, 750);
  glutInitWindowPosition(0, 0);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("bare window");
  glutDisplayFunc(on_display);
  glutMainLoop();
  return 0;
}

#include "draw/scene.h"

#include <GL/glut.h>

#include "model/ball_model.h"

namespace {

const GLfloat floor_material[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat ball_material[4] = {1.0f, 0.5f, 0.0f, 0.5f};

// Model units to scene units: x is ten times as stretched as y, and the
// reference radius 0.0075 is drawn as 0.1.
constexpr double scene_scale = 13.333333;
constexpr double x_scale = 0.1;
constexpr double launch_x = -0.4;
constexpr double y_scale = 0.01;
constexpr double floor_y = -1.0;

constexpr int solid_slices = 15;
constexpr int wire_slices = 10;

}  // namespace

void draw_floor() {
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, floor_material);
  glBegin(GL_QUADS);
  glNormal3f(0, 1, 0);  // the strip under the ball's plane of motion
  glVertex3f(-2, -1, 0.05f);
  glVertex3f(2, -1, 0.05f);
  glVertex3f(2, -1, -0.05f);
  glVertex3f(-2, -1, -0.05f);
  glNormal3f(0, 1, 0);  // the plate toward the camera
  glVertex3f(-1, -1, 1);
  glVertex3f(1, -1, 1);
  glVertex3f(1, -1, -0.15f);
  glVertex3f(-1, -1, -0.15f);
  glEnd();
}

void draw_ball() {
  const double radius =
      static_cast<double>(model.current_params.radius) * scene_scale;
  glPushMatrix();
  glTranslatef(
      static_cast<float>(static_cast<double>(model.ball_x) * x_scale +
                         launch_x),
      static_cast<float>(static_cast<double>(model.ball_y) * y_scale + radius +
                         floor_y),
      0.0f);
  glRotatef(model.ball_angle, 0, 0, 1);  // degrees, counter-clockwise
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ball_material);
  glutSolidSphere(radius, solid_slices, solid_slices);
  glutWireSphere(radius, wire_slices, wire_slices);
  glPopMatrix();
}

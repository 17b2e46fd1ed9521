/*
 * Sends the floor and ball to OpenGL in immediate mode, under whatever camera, light and blending
 * state the caller has set.
 */
#include "draw/gl/scene.h"

#include <GL/glut.h>

void draw_floor() {
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, floor_material);
  glBegin(GL_QUADS);
  for (const FloorQuad& quad : floor_quads) {
    glNormal3f(quad.normal[0], quad.normal[1], quad.normal[2]);
    for (const auto& corner : quad.corners) {
      glVertex3f(corner[0], corner[1], corner[2]);
    }
  }
  glEnd();
}

void draw_ball(const BallPose& pose) {
  glPushMatrix();
  // Translating before rotating makes the mesh spin about its own centre instead of swinging
  // around the scene's origin.
  glTranslatef(pose.centre[0], pose.centre[1], pose.centre[2]);
  glRotatef(pose.angle, 0, 0, 1);  // degrees, counter-clockwise
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ball_material);
  glutSolidSphere(pose.radius, solid_sphere_slices, solid_sphere_slices);
  glutWireSphere(pose.radius, wire_sphere_slices, wire_sphere_slices);
  glPopMatrix();
}

#include "app/frame.h"

#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>

#include "draw/scene.h"
#include "draw/text.h"
#include "model/ball_model.h"

int idle_toggle = 1;

namespace {

const GLfloat light_position[4] = {0.5f, 0.75f, 1.5f, 1.0f};

constexpr double field_of_view = 60.0;  // degrees, vertical
constexpr double aspect_ratio = 1.0;    // fixed: a wide window stretches
constexpr double near_plane = 0.01;
constexpr double far_plane = 10.0;
constexpr double eye_z = 2.577;
constexpr double look_at_z = -5.0;

constexpr double intro_threshold = 0.01;  // simulated seconds
constexpr unsigned char escape_key = 27;

}  // namespace

void init_scene() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // The modelview matrix is still the identity: the light sits at this point
  // of world coordinates for the whole run.
  glLightfv(GL_LIGHT0, GL_POSITION, light_position);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void on_reshape(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(field_of_view, aspect_ratio, near_plane, far_plane);
  gluLookAt(0, 0, eye_z, 0, 0, look_at_z, 0, 1, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void ball_step() {
  advance_ball();
  draw_ball();
}

void on_display() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  draw_floor();
  glEnable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);  // the far half of the sphere first
  ball_step();
  glCullFace(GL_BACK);  // then the near half, blended over it
  ball_step();
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    std::printf("Error:  %s\n",
                reinterpret_cast<const char*>(gluErrorString(error)));
    std::fflush(stdout);  // shown when it happens, also through a pipe
  }

  if (static_cast<double>(model.sim_clock) > intro_threshold) {
    draw_hud();
  } else {
    draw_intro_screen();
  }
  glutSwapBuffers();
}

void on_keyboard(unsigned char key, int, int) {
  if (key == escape_key) std::exit(0);
  idle_toggle = idle_toggle == 0 ? 1 : 0;
  glutIdleFunc(idle_toggle != 0 ? on_display : nullptr);
}

#include "app/glut/frame.h"

#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>

#include "app/keyboard.h"
#include "draw/frame.h"
#include "draw/gl/scene.h"
#include "draw/gl/text.h"

Animation animation;
int idle_toggle = start_idle_toggle;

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
  gluPerspective(camera.field_of_view, camera.aspect_ratio, camera.near_plane,
                 camera.far_plane);
  gluLookAt(camera.eye[0], camera.eye[1], camera.eye[2], camera.centre[0],
            camera.centre[1], camera.centre[2], camera.up[0], camera.up[1],
            camera.up[2]);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void on_display() {
  // The model's two steps come first; what they show is drawn in the order
  // below.
  const Frame frame = next_frame(animation.model);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  draw_floor();
  glEnable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);  // the far half of the sphere first
  draw_ball(frame.passes[0]);
  glCullFace(GL_BACK);  // then the near half, blended over it
  draw_ball(frame.passes[1]);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    std::printf("Error:  %s\n",
                reinterpret_cast<const char*>(gluErrorString(error)));
    std::fflush(stdout);  // shown when it happens, also through a pipe
  }

  draw_text_runs(frame.text);
  glutSwapBuffers();
}

void on_keyboard(unsigned char key, int, int) {
  if (press_key(idle_toggle, key) == KeyAction::quit) std::exit(0);
  glutIdleFunc(idle_toggle != 0 ? on_display : nullptr);
}

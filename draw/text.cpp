/*
 * Draws bitmap text over the scene by switching temporarily to a projection that maps one unit to
 * one window pixel. The intro screen and the parameter lines both go through draw_text, which
 * replaces the matrices, draws and then restores them.
 */
#include "draw/text.h"

#include <GL/glut.h>

#include "draw/hud_lines.h"
#include "model/ball_model.h"

namespace {

constexpr int line_step = 18;  // pixels, for both fonts
const GLubyte text_colour[3] = {128, 0, 255};

char hud_text[hud_line_size];

void* font_of(int font_kind) {
  return font_kind == fixed_8_by_13 ? GLUT_BITMAP_8_BY_13
                                    : GLUT_BITMAP_HELVETICA_18;
}

}  // namespace

void draw_text(int x, int y, int font_kind, const char* text) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, glutGet(GLUT_WINDOW_WIDTH), 0, glutGet(GLUT_WINDOW_HEIGHT), -1,
          1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glColor3ub(text_colour[0], text_colour[1], text_colour[2]);
  // The raster position takes on the current colour when it is set, so the colour call has to come
  // first.
  glRasterPos2i(x, y);
  void* const font = font_of(font_kind);
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') {
      y -= line_step;
      glRasterPos2i(x, y);
    } else {
      glutBitmapCharacter(font, static_cast<unsigned char>(*c));
    }
  }
  // Each pop acts on the current matrix mode's stack; modelview comes last and stays current for
  // the caller.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  // Both are switched on whatever their state was before the call.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
}

void draw_intro_screen() {
  draw_text(175, 100, helvetica_18, "   QUINDARVEX ANIMATION TUITORIAL");
  draw_text(175, 70, helvetica_18, "HIT Return key TWO times to Activate");
  draw_text(175, 50, helvetica_18,
            "Use Right click during Animation to change data");
  draw_text(175, 20, fixed_8_by_13,
            "(C) The Quindarvex developers. Free for every classroom.");
}

void draw_hud() {
  for (int i = 0; i < param_count; ++i) {
    format_hud_line(i, model.param_ratio[i], hud_text);
    draw_text(210, 100 - 10 * i, fixed_8_by_13, hud_text);
  }
}
